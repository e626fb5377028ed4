/*
 * Stores paired measurements in fixed arrays and reduces each row to medians, quartiles and a
 * bootstrap interval of its ratios. NewRow and AddPair only store; Summarise does the arithmetic,
 * both for Precise, which tells a running benchmark whether it may stop, and for PrintTable.
 * Summarise works in buffers that the whole Table shares, so one table can serve only one summary
 * at a time. A row's own samples keep the order they were added in, which the block resampling
 * relies on.
 */
#include "stats.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

void CheckFail(Checks *checks, const char *what, const char *expected, const char *seen)
{
    printf("FAILED %s: expected \"%s\", got \"%s\"\n", what, expected, seen);
    checks->failures++;
}

Row *NewRow(Table *table, const char *name, const char *unit, double goal)
{
    // Past kMaxRows the caller still gets a row it can write to, but all such callers share it and
    // it is not printed.
    Row *row = &table->spare;
    if (table->count < kMaxRows)
        row = &table->rows[table->count++];
    else
        table->overflow++;
    row->name = name;
    row->unit = unit;
    row->goal = goal;
    row->n = 0;
    row->dropped = 0;
    row->block = 1;
    return row;
}

void AddPair(Row *row, double a, double b)
{
    if (row->n == kMaxSamples) {
        row->dropped++;
        return;
    }
    row->a[row->n] = a;
    row->b[row->n] = b;
    row->n++;
}

static int CompareDoubles(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    // Comparing rather than subtracting matters: a difference of 0.3 returned as an int would be
    // 0, meaning equal.
    return x < y ? -1 : x > y;
}

// Sorts v in place and interpolates between neighbours. For 10, 20, 30, 40 and q = 0.25, at is
// 0.75 and the result 10 + 0.75 * 10 = 17.5.
double Quantile(double *v, int n, double q)
{
    if (n <= 0)
        return 0;
    qsort(v, (size_t)n, sizeof *v, CompareDoubles);
    double at = q * (n - 1);
    int i = (int)at;
    // No next value to interpolate towards: q is 1 or there is a single value.
    if (i + 1 >= n)
        return v[n - 1];
    return v[i] + (at - i) * (v[i + 1] - v[i]);
}

// The median as quantile gives it, without a full sort; reorders v.
static double Median(double *v, int n)
{
    int k = (n - 1) / 2;
    std::nth_element(v, v + k, v + n);
    if (n % 2 == 1)
        return v[k];
    // The next value up is the least of those after the k-th.
    return (v[k] + *std::min_element(v + k + 1, v + n)) / 2;
}

// Draws whole blocks with replacement until n values are gathered, takes their median, and
// repeats; the interval spans the middle 95% of those medians. resample needs room for n values
// and medians for kBootstrapResamples. v is left unchanged.
void MedianInterval(const double *v, int n, int block, double *resample, double *medians,
                    double *low, double *high)
{
    if (n <= 0) {
        *low = *high = 0;
        return;
    }
    if (block < 1)
        block = 1;
    // Rounded up, so a short last block counts: 25 values in blocks of 10 make 3.
    uint32_t blocks = (uint32_t)((n + block - 1) / block);
    // A fixed seed gives the same interval for the same data. It must not be 0, which xorshift
    // would never leave.
    uint32_t state = 0x9E3779B9u;
    for (int r = 0; r < kBootstrapResamples; r++) {
        for (int i = 0; i < n;) {
            // xorshift32, scaled to a block without the bias of a remainder.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // With 3 blocks of 10, a state of 0x80000000 gives 1.5, cut to block 1, so first is
            // 10.
            int first = (int)(((uint64_t)state * blocks) >> 32) * block;
            // j < n ends a short last block, and i < n cuts the final draw so that exactly n
            // values are taken.
            for (int j = first; j < first + block && j < n && i < n; j++)
                resample[i++] = v[j];
        }
        medians[r] = Median(resample, n);
    }
    *low = Quantile(medians, kBootstrapResamples, 0.025);
    *high = Quantile(medians, kBootstrapResamples, 0.975);
}

void Summarise(Table *table, const Row *row, Summary *s)
{
    int n = row->n;
    memset(s, 0, sizeof *s);
    s->n = n;
    if (n == 0)
        return;
    double *work = table->resample;
    // A copy, because Quantile sorts what it is given.
    memcpy(work, row->a, (size_t)n * sizeof *work);
    s->a = Quantile(work, n, 0.5);
    memcpy(work, row->b, (size_t)n * sizeof *work);
    s->b = Quantile(work, n, 0.5);
    for (int i = 0; i < n; i++)
        table->ratios[i] = row->b[i] > 0 ? row->a[i] / row->b[i] : 0;
    // Must come before the quantiles below, which sort the ratios and would break up the blocks of
    // neighbouring pairs.
    MedianInterval(table->ratios, n, row->block, table->resample, table->medians, &s->low,
                   &s->high);
    s->q1 = Quantile(table->ratios, n, 0.25);
    s->ratio = Quantile(table->ratios, n, 0.5);
    s->q3 = Quantile(table->ratios, n, 0.75);
}

int Precise(Table *table, Row *const *rows, int count, double half_width)
{
    for (int i = 0; i < count; i++) {
        Summary s;
        Summarise(table, rows[i], &s);
        // An interval of 0.98..1.01 has half-width 0.015 and passes at 0.02. A row without samples
        // is never precise.
        if (s.n == 0 || (s.high - s.low) / 2 >= half_width)
            return 0;
    }
    return 1;
}

static void PrintRow(Table *table, const Row *row)
{
    if (row->n == 0) {
        printf("%-52s no samples\n", row->name);
        return;
    }
    Summary s;
    Summarise(table, row, &s);
    char interval[32], spread[32], goal[32];
    snprintf(interval, sizeof interval, "%.3f..%.3f", s.low, s.high);
    snprintf(spread, sizeof spread, "%.3f..%.3f", s.q1, s.q3);
    if (row->goal > 0) {
        // Met or not by the median; "?" when the interval holds the goal,
        // so that more pairs could still turn the verdict.
        const char *verdict = s.ratio <= row->goal ? "met" : "NOT MET";
        // The first test leaves out an interval of no width, such as a single pair gives.
        const char *unsure = s.low < s.high && s.low <= row->goal && row->goal <= s.high ? "?" : "";
        snprintf(goal, sizeof goal, "%.2f %s%s", row->goal, verdict, unsure);
    } else {
        snprintf(goal, sizeof goal, "(why)");
    }
    printf("%-52s %-4s %5d %10.1f %10.1f %7.3f  %-13s %6.3f  %-13s %s\n", row->name, row->unit, s.n,
           s.a, s.b, s.ratio, interval, (s.high - s.low) / 2, spread, goal);
}

void PrintTable(Table *table)
{
    printf("%-52s %-4s %5s %10s %10s %7s  %-13s %6s  %-13s %s\n", "row (plug-in against baseline)",
           "unit", "pairs", "plug-in", "baseline", "ratio", "95% interval", "+-", "ratio q1..q3",
           "goal");
    for (int i = 0; i < table->count; i++) {
        PrintRow(table, &table->rows[i]);
        if (table->rows[i].dropped > 0)
            printf("  (%d pairs past %d dropped)\n", table->rows[i].dropped, kMaxSamples);
    }
    if (table->overflow > 0)
        printf("(%d rows past %d not printed)\n", table->overflow, kMaxRows);
}
