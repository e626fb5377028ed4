// The benchmark's table: rows of paired samples (the plug-in's figure and
// its baseline's, taken in turn in the same process), summed up as medians,
// the median of the paired ratios with its interquartile range and a 95%
// bootstrap interval, and a goal met or not. Nothing here needs a window.
#ifndef KEYVANE_BENCH_STATS_H
#define KEYVANE_BENCH_STATS_H

enum {
    MAX_SAMPLES = 4096, // pairs a row holds; more are dropped and counted
    MAX_ROWS = 16,
    BOOTSTRAP_RESAMPLES = 2000
};

// The checks that each side did its work. A failed one means the figures
// do not measure what they say.
struct Checks {
    int failures;
};

// Prints what was expected and what was seen, and counts the failure.
void checkfail(Checks *checks, const char *what, const char *expected, const char *seen);

// One row: paired samples of the plug-in (a) and the baseline (b).
struct Row {
    const char *name;
    const char *unit;
    double goal; // 0: a figure that explains another row, no goal of its own
    int n;
    int dropped; // pairs past MAX_SAMPLES
    // Pairs taken together, which the machine's state of the moment moves
    // together: the interval resamples whole blocks of this many pairs,
    // in the order they were added. 1 when every pair stands alone.
    int block;
    double a[MAX_SAMPLES], b[MAX_SAMPLES];
};

struct Table {
    int count;
    int overflow; // rows asked for past MAX_ROWS, which went to spare
    Row rows[MAX_ROWS];
    Row spare; // takes the pairs of rows past the bound; never printed
    // Working space of the summaries.
    double ratios[MAX_SAMPLES], resample[MAX_SAMPLES];
    double medians[BOOTSTRAP_RESAMPLES];
};

// A new empty row at the end of the table; past MAX_ROWS the spare row.
Row *newrow(Table *table, const char *name, const char *unit, double goal);
void addpair(Row *row, double a, double b);

// The q-quantile of n values, interpolated between ranks; sorts v.
double quantile(double *v, int n, double q);

// A row's figures.
struct Summary {
    int n;
    double a, b;      // the medians of each side
    double ratio;     // the median of the paired ratios a/b
    double q1, q3;    // their quartiles
    double low, high; // the 95% interval of that median
};

// The 95% percentile interval of the median of v[0..n), from
// BOOTSTRAP_RESAMPLES resamples of n values, each made of whole blocks of
// `block` values drawn with replacement (the last one cut to fit), from a
// fixed seed, so that the same samples always give the same interval.
// medians holds BOOTSTRAP_RESAMPLES values, resample n.
void medianinterval(const double *v, int n, int block, double *resample, double *medians,
                    double *low, double *high);

// Sums up a row; leaves the row's samples in their order.
void summarise(Table *table, const Row *row, Summary *s);

// 1 when the 95% interval of each of the rows is narrower than
// +-halfwidth (and none is empty).
int precise(Table *table, Row *const *rows, int count, double halfwidth);

void printtable(Table *table);

#endif
