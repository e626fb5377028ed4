// The demo host: loads Keyvane.FMX as the database host would, lists its
// name and functions from its resources, calls each function and says
// what each answer is (a refusal says so, and why). Once the keypad stands
// on the screen painted, it says where, read from the real window, and
// what became of the position asked. With --keys it presses the keypad's
// keys itself and can save a screenshot of the open keypad; without, it
// waits for a person to end it.
//
// Its output is UTF-8 with LF line ends, the caption as it was given; the
// plug-in gets it in the ANSI code page (a caption with a character that
// the code page lacks is a usage error). Every error line starts with
// "keyvane-demo: " and names the argument or the call at fault.
//
// Exit codes:
//   0  the keypad stood painted and answered: with --keys, when its own OK
//      or ESC ended it and it answered what those keys should; without,
//      when the person ended it. A caption or position that the plug-in
//      refuses as it should (too long) is said, and still exits 0.
//   1  it did not, said on stderr in one line: the plug-in cannot be
//      loaded, an answer is neither what was asked for nor its refusal,
//      the keypad did not show, had to be ended, answered other than its
//      keys, or the screenshot could not be written.
//   2  a wrong command line (an unknown option, one without its value, an
//      unknown key, no keys): named on stderr, with where the usage is,
//      before the plug-in is loaded.
//   3  a fault in the plug-in.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keys.h"
#include "owner.h"
#include "placed.h"
#include "text.h"

// The keys of --keys are pressed this far apart.
enum { kKeyIntervalMs = 150 };

// What the plug-in takes, as the database host documents its functions:
// longer parameters are refused with these markers.
enum { kCaptionMost = 256, kPositionMost = 255 };
static const char kCaptionRefused[] = "$$002$$";
static const char kPositionRefused[] = "$$001$$";

// Room for a caption or position in the ANSI code page, and for any
// argument, a caption of that size or a line of them in UTF-8.
enum { kAnsiRoom = 2048, kUtf8Room = 3 * kAnsiRoom };

static const char kUsage[] =
    "usage: keyvane-demo [--plugin FILE] [--caption TEXT] [--position X|Y]\n"
    "                    [--keys \"1 2 . 5 - OK\"] [--shot FILE.bmp]\n"
    "Loads Keyvane.FMX as the database host does, calls its functions, says what\n"
    "each answers, and opens its keypad.\n"
    "\n"
    "  --plugin FILE          the plug-in to load (Keyvane.FMX beside the demo)\n"
    "  --caption TEXT         the keypad's title (\"Enter amount\")\n"
    "  --position X|Y         where the keypad's window opens; the demo says where\n"
    "                         it stood, and whether it was moved or centred\n"
    "  --keys \"1 2 . 5 - OK\"  presses these keys instead of waiting for a person:\n"
    "                         0-9 . <- + - OK ESC, in any case, BS for <-\n"
    "  --shot FILE.bmp        with --keys, saves the open keypad as a BMP\n"
    "  --help                 this help\n"
    "  --version              the demo's version\n"
    "\n"
    "Exits 0 when the keypad showed and answered, 1 when it did not, 2 for a\n"
    "wrong command line, 3 for a fault in the plug-in.\n";

// The version of the build the demo comes from (the CMake project's).
#ifndef KV_DEMO_VERSION
#error "KV_DEMO_VERSION: the build gives the demo its version"
#endif

static int script_keys[256];
static int script_count;
static const wchar_t *shot_path;
// The first scripted key that the keypad does not have, if any.
static int missing_key;
// What went wrong besides the keypad's own run (an answer that is neither
// what was asked for nor its refusal, a screenshot not written): the
// first such, for the exit's line.
static char trouble[kUtf8Room];
static AskedPosition asked;

// One line on stderr, "keyvane-demo: " and the message.
static void Say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("keyvane-demo: ", stderr);
    vfprintf(stderr, format, args);
    fputs("\n", stderr);
    va_end(args);
}

// The last line of a wrong command line's answer: where the usage is. A
// script that runs the demo for the user (scripts/demo.sh) names itself in
// KEYVANE_DEMO_CALLER, since its usage is the one the user should read.
// Gives exit code 2.
static int TryHelp(void)
{
    const char *caller = getenv("KEYVANE_DEMO_CALLER");
    fprintf(stderr, "Try '%s --help'.\n", caller && caller[0] ? caller : "keyvane-demo");
    return 2;
}

// A wrong command line: the message, then where the usage is; gives exit
// code 2.
static int UsageError(const char *format, ...)
{
    char message[kUtf8Room];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Say("%s", message);
    return TryHelp();
}

static void Trouble(const char *format, ...)
{
    if (trouble[0])
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(trouble, sizeof trouble, format, args);
    va_end(args);
}

// The names --keys takes, for the message of a key it does not.
static const char *KeyNames(void)
{
    static char names[128];
    names[0] = '\0';
    for (const KeypadKey &k : kKeypadKeys) {
        size_t at = strlen(names);
        snprintf(names + at, sizeof names - at, "%s%s", at ? " " : "", k.label);
    }
    return names;
}

// Reads --keys; gives 0, or exit code 2 after saying which word is no key.
static int ParseKeys(const char *keys)
{
    char copy[kUtf8Room];
    snprintf(copy, sizeof copy, "%s", keys);
    int words = 0;
    for (char *word = strtok(copy, " ,"); word; word = strtok(NULL, " ,")) {
        int id = KeypadKeyIdByLabel(word);
        if (id == 0) {
            Say("--keys \"%s\": unknown key \"%s\"", keys, word);
            Say("the keys are %s, in any case (\"ok\" is OK), and BS for <-", KeyNames());
            return 2;
        }
        if (++words > (int)(sizeof script_keys / sizeof script_keys[0])) {
            Say("--keys: more than the %d keys the demo presses",
                (int)(sizeof script_keys / sizeof script_keys[0]));
            return 2;
        }
        script_keys[script_count++] = id;
    }
    if (script_count == 0) {
        Say("--keys \"%s\": no key in it; the keys are %s, e.g. --keys \"1 2 . 5 - OK\"", keys,
            KeyNames());
        return 2;
    }
    return 0;
}

// Saves the keypad window as it stands on the screen, title bar included,
// as a 24-bit BMP, and says where; a file that cannot be written is
// trouble.
static void SaveWindow(HWND window, const wchar_t *path)
{
    char shown[kUtf8Room];
    HostShownPath(path, shown, sizeof shown);
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof file);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + (DWORD)(stride * h);
    FILE *out = bits ? _wfopen(path, L"wb") : NULL;
    int written = out != NULL && fwrite(&file, sizeof file, 1, out) == 1 &&
                  fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  fwrite(bits, (size_t)(stride * h), 1, out) == 1;
    if (out != NULL && fclose(out) != 0)
        written = 0;
    if (written)
        printf("Saved the open keypad, %d by %d pixels, to %s\n", w, h, shown);
    else
        Trouble("the screenshot could not be written to %s", shown);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
}

// Runs inside the keypad's modal loop: one key a tick, like a person. A
// script that runs out without OK or ESC leaves the keypad to the driver,
// which ends it with ESC.
static int PressKey(HWND keypad, int step, void *)
{
    if (step >= script_count)
        return 0;
    int id = script_keys[step];
    int last = id == kKeyOk || id == kKeyEsc;
    if (last && shot_path) {
        UpdateWindow(keypad);
        SaveWindow(keypad, shot_path);
    }
    if (!KeypadPress(keypad, id)) {
        missing_key = id;
        return 0;
    }
    if (last)
        return 0;
    char display[300];
    if (KeypadDisplay(keypad, display, sizeof display) >= 0)
        printf("  key %-3s -> display \"%s\"\n", KeypadKeyLabel(id), display);
    else
        printf("  key %-3s -> display %s\n", KeypadKeyLabel(id), kKeypadNotRead);
    return 1;
}

// A person at the keys: the keypad stays until its own OK or ESC ends it.
static int WaitForPerson(HWND, int, void *)
{
    return 1;
}

// The keypad stands painted: where, and under which title, as its window
// has them.
static void SayStanding(HWND keypad)
{
    SayWhere(keypad, asked);
    char title[kAnsiRoom], shown[kUtf8Room];
    int n = KeypadTitle(keypad, title, sizeof title);
    Utf8FromAnsi(title, n, shown, sizeof shown);
    if (n > 0)
        printf("  its title is \"%s\"\n", shown);
    else
        printf("  it has no title\n");
}

static void SayStandingScripted(HWND keypad, void *)
{
    SayStanding(keypad);
}

static void SayOpen(HWND keypad, void *)
{
    SayStanding(keypad);
    printf("The keypad is open: key an entry and press OK or ESC.\n");
}

// The number of characters of a UTF-8 text.
static int Characters(const char *utf8)
{
    int n = 0;
    for (; *utf8; utf8++)
        n += ((unsigned char)*utf8 & 0xC0) != 0x80;
    return n;
}

// A parameter as a call shows it: the whole text, or its first characters
// and "…" when it is long.
enum { kShownMost = 40, kShownCut = 24 };
static void CallText(char *call, size_t size, const char *function, const char *parameter)
{
    if (Characters(parameter) <= kShownMost) {
        snprintf(call, size, "%s(\"%s\")", function, parameter);
        return;
    }
    int bytes = 0;
    for (int c = 0; parameter[bytes] && c <= kShownCut; bytes++)
        c += ((unsigned char)parameter[bytes] & 0xC0) != 0x80;
    snprintf(call, size, "%s(\"%.*s\u2026\")", function, bytes - 1, parameter);
}

// One answer: the call, the answer's text and size, and what it is. The
// call is padded to a column by its characters, not its bytes.
static void PrintAnswer(const char *call, const char *answer, int32_t n, const char *what)
{
    char shown[kUtf8Room];
    Utf8FromAnsi(answer, n > 0 ? (int)strnlen(answer, (size_t)n) : 0, shown, sizeof shown);
    int pad = 34 - Characters(call);
    printf("%s%*s -> \"%s\" (%d byte%s)%s%s\n", call, pad > 0 ? pad : 0, "", shown, (int)n,
           n == 1 ? "" : "s", what[0] ? ": " : "", what);
}

static int Answered(const char *answer, int32_t n, const char *text, int32_t size)
{
    return n == size && memcmp(answer, text, (size_t)n) == 0;
}

// A function that sets something for later keypads, and what its answers
// mean.
struct Setter {
    const char *function;
    const char *what;      // what its parameter is
    int most;              // the bytes it takes; a longer parameter is refused
    const char *refused;   // the refusal's marker
    int echoes;            // it answers the parameter when it takes it, else nothing
    const char *taken;     // what taking the parameter means
    const char *unchanged; // what a refusal leaves
};
static const Setter kSetCaption = {
    "Kvan_SetCaption",
    "caption",
    kCaptionMost,
    kCaptionRefused,
    1,
    "stored, the keypad's title from now on",
    "the keypad's title stays as it was",
};
static const Setter kSetPosition = {
    "Kvan_Position",  "position", kPositionMost,
    kPositionRefused, 0,          "the position is taken for the keypad's next opening",
    "none is set",
};

// Calls the setter with the parameter (ANSI, and UTF-8 to be shown) and
// says what became of it; gives 1 when it was taken. An answer that is
// neither the one that takes it nor a refusal that its length explains is
// trouble.
static int Set(const Setter &setter, const char *ansi, const char *utf8)
{
    char answer[kAnswerSize], call[kUtf8Room], what[256];
    const int32_t size = (int32_t)strlen(ansi);
    int32_t n = HostCallByName(setter.function, ansi, size, answer, sizeof answer);
    CallText(call, sizeof call, setter.function, utf8);
    // One that answers nothing leaves the result with the host's own text.
    if (setter.echoes ? Answered(answer, n, ansi, size) : Answered(answer, n, "HOST", 4)) {
        if (setter.echoes)
            PrintAnswer(call, answer, n, setter.taken);
        else
            printf("%-34s -> nothing: %s\n", call, setter.taken);
        return 1;
    }
    if (!Answered(answer, n, setter.refused, (int32_t)strlen(setter.refused))) {
        snprintf(what, sizeof what, "neither %s nor its refusal",
                 setter.echoes ? "the parameter" : "nothing");
        Trouble("%s answered %s", setter.function, what);
    } else if (size > setter.most) {
        snprintf(what, sizeof what,
                 "refused, the %s is %d bytes, longer than the %d a %s may have; %s", setter.what,
                 (int)size, setter.most, setter.what, setter.unchanged);
    } else {
        snprintf(what, sizeof what, "refused, though the %s is %d bytes, within the %d",
                 setter.what, (int)size, setter.most);
        Trouble("%s refused a %s of %d bytes", setter.function, setter.what, (int)size);
    }
    PrintAnswer(call, answer, n, what);
    return 0;
}

// Says on stderr why the demo did not do what it should; gives the exit
// code for that.
static int Failed(const char *why, const char *detail)
{
    Say("%s%s", why, detail);
    return 1;
}

// Whether the keypad of the driven call did what it should: with keys,
// ended by their own OK or ESC with the answer they key (as the host's
// model of the keypad's editing says); with a person, ended by the person.
static int Outcome(const KeypadRun &run, const HostAnswer &answer, int scripted,
                   const KeypadEntry &model)
{
    char detail[400];
    if (!run.painted) {
        snprintf(detail, sizeof detail, ": Kvan_Numpad answered with %d dialog(s) created",
                 run.dialogs);
        return Failed("the keypad never stood painted on the screen", detail);
    }
    snprintf(detail, sizeof detail, " (%s)", KeypadEndingText(run.ending));
    if (missing_key)
        return Failed("the keypad has no key ", KeypadKeyLabel(missing_key));
    if (!scripted)
        return run.ending == kKeypadEndedMidway
                   ? 0
                   : Failed("the keypad was not ended by the person at it", detail);
    if (run.ending == kKeypadEndedMidway)
        return Failed("the keypad ended before the keys' OK or ESC", detail);
    if (run.ending != kKeypadEndedByScript) {
        return Failed(model.ended
                          ? "the keys' OK or ESC left the keypad open: the demo ended it"
                          : "the keys end with neither OK nor ESC: the demo ended the keypad",
                      detail);
    }
    if (answer.size != (int32_t)strlen(model.answer) || strcmp(answer.text, model.answer) != 0) {
        snprintf(detail, sizeof detail, "\"%s\", it answered \"%s\" (%d bytes)", model.answer,
                 answer.text, (int)answer.size);
        return Failed("the keys should answer ", detail);
    }
    return 0;
}

// The command line's options, each with its value.
struct Option {
    const char *name;
    const char *value; // the value's name, for a message
    const wchar_t *given;
};
enum { kPlugin, kCaption, kPosition, kKeys, kShot, kOptionCount };

// Whether an argument is one of the options' names, alone.
static int IsOption(const Option *options, const wchar_t *arg)
{
    char text[64];
    HostUtf8FromWide(arg, text, sizeof text);
    for (int o = 0; o < kOptionCount; o++) {
        if (strcmp(text, options[o].name) == 0)
            return 1;
    }
    return 0;
}

// Reads the command line into options; gives 0, or exit code 2 after
// naming the argument at fault, or -1 after printing the usage for --help
// or the version for --version.
static int ReadOptions(Option *options)
{
    char arg[kUtf8Room];
    for (int i = 1; HostArgument(i) != NULL; i++) {
        HostUtf8FromWide(HostArgument(i), arg, sizeof arg);
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            fputs(kUsage, stdout);
            return -1;
        }
        if (strcmp(arg, "--version") == 0) {
            printf("keyvane-demo (Keyvane) %s\n", KV_DEMO_VERSION);
            return -1;
        }
        Option *option = NULL;
        const wchar_t *value = NULL;
        for (int o = 0; o < kOptionCount; o++) {
            const size_t n = strlen(options[o].name);
            if (strncmp(arg, options[o].name, n) != 0 || (arg[n] != '\0' && arg[n] != '='))
                continue;
            option = &options[o];
            // --name=VALUE: the value follows the "=" (an ASCII name, so
            // as many wide characters in).
            if (arg[n] == '=')
                value = HostArgument(i) + n + 1;
        }
        if (option == NULL) {
            return arg[0] == '-' ? UsageError("unknown option '%s'", arg)
                                 : UsageError("unexpected argument '%s'", arg);
        }
        if (value == NULL) {
            // The next argument, unless it is another option.
            value = HostArgument(i + 1);
            if (value == NULL || IsOption(options, value))
                return UsageError("option '%s' needs a value (%s)", option->name, option->value);
            i++;
        }
        option->given = value;
    }
    return 0;
}

// An option's value in the ANSI code page, for the plug-in; gives 0, or
// exit code 2 after naming what it cannot hold.
static int AnsiValue(const Option &option, char *ansi, char *utf8)
{
    HostUtf8FromWide(option.given, utf8, kUtf8Room);
    int at = 0;
    int n = AnsiFromWide(option.given, ansi, kAnsiRoom, &at);
    if (n == kTooLong)
        return UsageError("%s: longer than the %d bytes the demo takes", option.name,
                          kAnsiRoom - 1);
    if (n == kNoAnsiForm) {
        wchar_t one[3] = {option.given[at], 0, 0};
        if (IS_HIGH_SURROGATE(one[0]))
            one[1] = option.given[at + 1];
        char letter[16];
        HostUtf8FromWide(one, letter, sizeof letter);
        // The code page is this machine's: a till set to another may hold
        // the letter, so the message names one other.
        const UINT here = GetACP();
        return UsageError("%s \"%s\": the plug-in takes text in this machine's ANSI code page "
                          "(%u), which has no \"%s\" (a Windows set to another code page, %u "
                          "say, may have it)",
                          option.name, utf8, here, letter, here == 1250 ? 1252u : 1250u);
    }
    return 0;
}

int main(void)
{
    TextStart();
    Option options[kOptionCount] = {
        {"--plugin", "FILE", NULL},   {"--caption", "TEXT", NULL},
        {"--position", "X|Y", NULL},  {"--keys", "\"1 2 . 5 - OK\"", NULL},
        {"--shot", "FILE.bmp", NULL},
    };
    int rc = ReadOptions(options);
    if (rc != 0)
        return rc < 0 ? 0 : rc;

    HostPath plugin;
    HostSetPath(&plugin, L"Keyvane.FMX");
    if (options[kPlugin].given && !HostSetPath(&plugin, options[kPlugin].given)) {
        char shown[kUtf8Room];
        HostUtf8FromWide(options[kPlugin].given, shown, sizeof shown);
        return UsageError("--plugin '%s': longer than the %d characters of a Windows path", shown,
                          MAX_PATH - 1);
    }
    static char caption[kAnsiRoom], caption_utf8[kUtf8Room];
    if (options[kCaption].given == NULL)
        options[kCaption].given = L"Enter amount";
    if ((rc = AnsiValue(options[kCaption], caption, caption_utf8)) != 0)
        return rc;
    static char position[kAnsiRoom], position_utf8[kUtf8Room];
    if (options[kPosition].given &&
        (rc = AnsiValue(options[kPosition], position, position_utf8)) != 0)
        return rc;
    static char keys[kUtf8Room];
    if (options[kKeys].given) {
        HostUtf8FromWide(options[kKeys].given, keys, sizeof keys);
        if (ParseKeys(keys) != 0)
            return TryHelp();
    }
    shot_path = options[kShot].given;

    // A fault in the plug-in ends the demo at once, said on stderr, with
    // exit code 3: wine would swallow one inside the keypad, or stop on
    // its crash dialog until someone closes it.
    HostCatchFaults();

    char text[kUtf8Room];
    if (!HostLoad(&plugin)) {
        HostShownPath(plugin.wide, text, sizeof text);
        return Failed("cannot load the plug-in, or find FMExternCallProc in it: ", text);
    }
    HostPath loaded;
    HostShownPath(HostModulePath(&loaded, HostModule()) ? loaded.wide : plugin.wide, text,
                  sizeof text);
    char name[300], name_utf8[900];
    int n_name = HostString(kPluginNameString, name, sizeof name);
    Utf8FromAnsi(name, n_name, name_utf8, sizeof name_utf8);
    printf("Plug-in \"%s\" from %s\n", name_utf8, text);
    n_name = HostString(kFeatureString, name, sizeof name);
    Utf8FromAnsi(name, n_name, name_utf8, sizeof name_utf8);
    printf("Feature string \"%s\"\n", name_utf8);
    printf("External functions:\n");
    for (int32_t index = 0; index < kMostFunctions; index++) {
        if (HostFunctionName(index, name, sizeof name) > 0)
            printf("  %d %s\n", (int)index, name);
    }
    printf("Initialise request answers %d\n", (int)HostInit());

    char answer[kAnswerSize];
    int32_t n = HostCallByName("Kvan_Version", "", 0, answer, sizeof answer);
    PrintAnswer("Kvan_Version", answer, n, "");
    Set(kSetCaption, caption, caption_utf8);
    if (options[kPosition].given && Set(kSetPosition, position, position_utf8)) {
        asked.set = 1;
        asked.text = position_utf8;
        ReadPosition(position, &asked.x, &asked.y);
    }

    // A window of the host's own, active, so that the keypad has an owner
    // as it does in the database application.
    OwnerOpen("Keyvane demo host", 640, 480);
    OwnerActivate();

    KeypadScript script = {WaitForPerson, SayOpen, NULL, 0, -1};
    KeypadEntry model;
    KeypadEntryOpen(&model);
    if (options[kKeys].given) {
        printf("Pressing keys: %s\n", keys);
        script.step = PressKey;
        script.painted = SayStandingScripted;
        script.tick_ms = kKeyIntervalMs;
        // Time for every key, and then some: only a keypad that cannot be
        // ended meets it.
        script.limit_ms = (script_count + 2) * kKeyIntervalMs + kKeypadLimitMs;
        for (int i = 0; i < script_count; i++)
            KeypadEntryPress(&model, script_keys[i]);
    }
    HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
    HostAnswer seen;
    KeypadRun run;
    if (!KeypadSend(&run, &script, request, &seen)) {
        OwnerClose();
        return Failed("no handles for the request", "");
    }
    // With keys, the answer is named by the key that ended the keypad,
    // when it is the one they key.
    const char *what = "";
    if (options[kKeys].given && model.ended && strcmp(seen.text, model.answer) == 0)
        what = model.answer[0] ? "the entry, as OK hands it"
                               : "empty text, as ESC or OK on no entry answer";
    PrintAnswer("Kvan_Numpad", seen.text, seen.size, what);
    OwnerClose();
    rc = Outcome(run, seen, options[kKeys].given != NULL, model);
    if (rc == 0 && trouble[0])
        rc = Failed(trouble, "");
    return rc;
}
