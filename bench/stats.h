// The benchmark's table: rows of paired samples (the plug-in's figure and
// its baseline's, taken in turn in the same process), summed up as medians,
// the median of the paired ratios with its interquartile range and a 95%
// bootstrap interval, and a goal met or not. Nothing here needs a window.
#ifndef KEYVANE_BENCH_STATS_H
#define KEYVANE_BENCH_STATS_H

enum {
    kMaxSamples = 4096, // pairs a row holds; more are dropped and counted
    kMaxRows = 16,
    kBootstrapResamples = 2000
};

// The checks that each side did its work. A failed one means the figures
// do not measure what they say.
struct Checks {
    int failures;
};

// Prints what was expected and what was seen, and counts the failure.
void CheckFail(Checks *checks, const char *what, const char *expected, const char *seen);

// One row: paired samples of the plug-in (a) and the baseline (b).
struct Row {
    const char *name;
    const char *unit;
    double goal; // 0: a figure that explains another row, no goal of its own
    int n;
    int dropped; // pairs past kMaxSamples
    // Pairs taken together, which the machine's state of the moment moves
    // together: the interval resamples whole blocks of this many pairs,
    // in the order they were added. 1 when every pair stands alone.
    int block;
    double a[kMaxSamples], b[kMaxSamples];
};

struct Table {
    int count;
    int overflow; // rows asked for past kMaxRows, which went to spare
    Row rows[kMaxRows];
    Row spare; // takes the pairs of rows past the bound; never printed
    // Working space of the summaries.
    double ratios[kMaxSamples], resample[kMaxSamples];
    double medians[kBootstrapResamples];
};

// A new empty row at the end of the table; past kMaxRows the spare row.
Row *NewRow(Table *table, const char *name, const char *unit, double goal);
void AddPair(Row *row, double a, double b);

// The q-quantile of n values, interpolated between ranks; sorts v.
double Quantile(double *v, int n, double q);

// A row's figures.
struct Summary {
    int n;
    double a, b;      // the medians of each side
    double ratio;     // the median of the paired ratios a/b
    double q1, q3;    // their quartiles
    double low, high; // the 95% interval of that median
};

// The 95% percentile interval of the median of v[0..n), from
// kBootstrapResamples resamples of n values, each made of whole blocks of
// `block` values drawn with replacement (the last one cut to fit), from a
// fixed seed, so that the same samples always give the same interval.
// medians holds kBootstrapResamples values, resample n.
void MedianInterval(const double *v, int n, int block, double *resample, double *medians,
                    double *low, double *high);

// Sums up a row; leaves the row's samples in their order.
void Summarise(Table *table, const Row *row, Summary *s);

// 1 when the 95% interval of each of the rows is narrower than
// +-half_width (and none is empty).
int Precise(Table *table, Row *const *rows, int count, double half_width);

void PrintTable(Table *table);

#endif
