// The demo host: loads Keyvane.FMX as the database host would, lists its
// name and functions from its resources, calls each function and prints the
// answers. With --keys it presses the keypad's keys itself and can save a
// screenshot of the open keypad; without, it says when the keypad stands on
// the screen painted and waits for a person to end it.
//
// Exits 0 when the keypad stood painted and answered: with --keys, when its own
// OK or ESC ended it and it answered what those keys should; without, when
// the person ended it. Else 1, with one line on stderr that says why (1 too
// when the plug-in cannot be loaded), 2 for a wrong command line, 3 for a
// fault in the plug-in.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keys.h"
#include "owner.h"

// The keys of --keys are pressed this far apart.
enum { kKeyIntervalMs = 150 };

static int script_keys[256];
static int script_count;
static const char *shot_path;
// The first scripted key that the keypad does not have, if any.
static int missing_key;

static int ParseKeys(const char *text)
{
    char copy[1024];
    snprintf(copy, sizeof copy, "%s", text);
    for (char *word = strtok(copy, " ,"); word; word = strtok(NULL, " ,")) {
        int id = KeypadKeyIdByLabel(word);
        if (id == 0) {
            fprintf(stderr, "unknown key \"%s\"\n", word);
            return 0;
        }
        if (script_count < (int)(sizeof script_keys / sizeof script_keys[0]))
            script_keys[script_count++] = id;
    }
    return 1;
}

// Saves the keypad window as it stands on the screen, title bar included,
// as a 24-bit BMP.
static void SaveWindow(HWND window, const char *path)
{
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
    FILE *out = fopen(path, "wb");
    if (out) {
        fwrite(&file, sizeof file, 1, out);
        fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        fwrite(bits, (size_t)(stride * h), 1, out);
        fclose(out);
        printf("Saved the open keypad to %s\n", path);
    }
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

static void SayOpen(HWND, void *)
{
    printf("The keypad is open: key an entry and press OK or ESC.\n");
    fflush(stdout);
}

static void PrintAnswer(const char *what, const char *answer, int32_t n)
{
    printf("%-34s -> \"%s\" (%d bytes)\n", what, answer, (int)n);
}

// Says on stderr why the keypad did not do what it should; gives the exit
// code for that.
static int Failed(const char *why, const char *detail)
{
    fprintf(stderr, "keyvane-demo: %s%s\n", why, detail);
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

int main(int argc, char **argv)
{
    HostPath plugin;
    HostSetPath(&plugin, L"Keyvane.FMX");
    const char *caption = "Enter amount";
    const char *position = NULL;
    const char *keys = NULL;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            keys = argv[++i];
        else if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot_path = argv[++i];
        else if (strcmp(argv[i], "--caption") == 0 && i + 1 < argc)
            caption = argv[++i];
        else if (strcmp(argv[i], "--position") == 0 && i + 1 < argc)
            position = argv[++i];
        else if (strcmp(argv[i], "--plugin") == 0 && i + 1 < argc && HostArgument(i + 1) &&
                 HostSetPath(&plugin, HostArgument(i + 1)))
            i++;
        else {
            fprintf(stderr,
                    "usage: keyvane-demo [--plugin FILE] [--caption TEXT] [--position X|Y]\n"
                    "                    [--keys \"1 2 . 5 - OK\"] [--shot FILE.bmp]\n");
            return 2;
        }
    }
    if (keys && !ParseKeys(keys))
        return 2;
    setvbuf(stdout, NULL, _IONBF, 0);
    // A fault in the plug-in ends the demo at once, said on stderr, with
    // exit code 3: wine would swallow one inside the keypad, or stop on
    // its crash dialog until someone closes it.
    HostCatchFaults();

    if (!HostLoad(&plugin)) {
        fprintf(stderr, "cannot load %s or find FMExternCallProc in it\n", plugin.text);
        return 1;
    }
    char text[300];
    HostString(kPluginNameString, text, sizeof text);
    printf("Plug-in \"%s\" from %s\n", text, plugin.text);
    HostString(kFeatureString, text, sizeof text);
    printf("Feature string \"%s\"\n", text);
    printf("External functions:\n");
    for (int32_t index = 0; index < kMostFunctions; index++) {
        if (HostFunctionName(index, text, sizeof text) > 0)
            printf("  %d %s\n", (int)index, text);
    }
    printf("Initialise request answers %d\n", (int)HostInit());

    char answer[kAnswerSize];
    int32_t n = HostCallByName("Kvan_Version", "", 0, answer, sizeof answer);
    PrintAnswer("Kvan_Version", answer, n);
    n = HostCallByName("Kvan_SetCaption", caption, (int32_t)strlen(caption), answer, sizeof answer);
    snprintf(text, sizeof text, "Kvan_SetCaption(\"%s\")", caption);
    PrintAnswer(text, answer, n);
    if (position) {
        n = HostCallByName("Kvan_Position", position, (int32_t)strlen(position), answer,
                           sizeof answer);
        snprintf(text, sizeof text, "Kvan_Position(\"%s\")", position);
        // It answers nothing: the result keeps the host's own text unless
        // the position was refused.
        if (n == 4 && memcmp(answer, "HOST", 4) == 0)
            printf("%-34s -> nothing (the result handle kept its text)\n", text);
        else
            PrintAnswer(text, answer, n);
    }

    // A window of the host's own, active, so that the keypad has an owner
    // as it does in the database application.
    OwnerOpen("Keyvane demo host", 640, 480);
    OwnerActivate();

    KeypadScript script = {WaitForPerson, SayOpen, NULL, 0, -1};
    KeypadEntry model;
    KeypadEntryOpen(&model);
    if (keys) {
        printf("Pressing keys: %s\n", keys);
        script.step = PressKey;
        script.painted = NULL;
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
    PrintAnswer("Kvan_Numpad", seen.text, seen.size);
    OwnerClose();
    return Outcome(run, seen, keys != NULL, model);
}
