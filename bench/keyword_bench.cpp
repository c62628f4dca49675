// The code-line highlighter's per-token work (Parts 2.1, 2.2): the keyword lookup that every
// word of every declaration line makes, and the tokenizer over realistic declaration lines.
// Run: build/bench/keyword_bench

#include "engine/CodeTokenizer.h"
#include "engine/KeywordTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace qm::engine;

// Every benchmark that looks words up calls this first, because the main at the end does no set-up
// and a filter may run any one of them alone. The count check keeps later calls from loading
// again, as the library may call a benchmark function several times while it settles the iteration
// count.
void ensureLoaded() {
    if (KeywordKeyCount() == 0) LoadKeywords();
}

// After the first round the table is already filled, so this mostly times loading over an existing
// table.
void BM_LoadKeywords(benchmark::State &state) {
    for (auto _ : state) {
        LoadKeywords();
        benchmark::DoNotOptimize(KeywordKeyCount());
    }
}
BENCHMARK(BM_LoadKeywords)->Unit(benchmark::kMicrosecond);

// Words as they come from declaration lines, in the capitals they are written in.
const std::vector<std::string> Hits = {"Public",  "Function", "ByVal",    "As",  "String",  "Const",
                                       "Variant", "Long",     "Property", "Get", "Boolean", "Sub",
                                       "Integer", "Object",   "Double",   "Date"};
// Each entry must stay out of the keyword table, or the check in lookUp fails the run.
const std::vector<std::string> Misses = {
    "OpenRecordset", "Width",      "Top",        "Recordset", "Enum",  "Caption",    "hWnd",  "Index",
    "Options",       "ParamArray", "obj.Method", "Colors",    "Value", "Connection", "Count", "ListItem"};
// Long words, beyond the short-string buffer, in other capitals than the table's.
const std::vector<std::string> LongHits = {"ACCESSCHECKBYTYPERESULTLISTANDAUDITALARM", "createwindowstation",
                                           "GetColorProfileElementTag", "convertsecuritydescriptortoaccessnamed"};
// The first and last are entries of LongHits with one "s" added, so they differ from a keyword
// only at the very end.
const std::vector<std::string> LongMisses = {"AccessCheckByTypeResultListAndAuditAlarms", "DocumentPropertiesEx2",
                                             "MSComctlLib.ListViewControl", "GetColorProfileElementTags"};

// `words` must not be empty, since words[0] is read before the index is checked, and all its words
// must share the `expected` result.
void lookUp(benchmark::State &state, const std::vector<std::string> &words, bool expected) {
    ensureLoaded();
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        bool hit = IsKeyword(words[i]);
        benchmark::DoNotOptimize(hit);
        found += hit ? 1 : 0;
        // Wrapping by comparison keeps a division out of the timed loop.
        if (++i == words.size()) i = 0;
    }
    // With 1,600 rounds over 16 words, one missing keyword gives 1,500 hits instead of 1,600.
    // Fewer rounds than words leave the later words unchecked.
    if (found != (expected ? state.iterations() : 0)) state.SkipWithError("unexpected lookup result");
}

void BM_IsKeyword_Hit(benchmark::State &state) { lookUp(state, Hits, true); }
void BM_IsKeyword_Miss(benchmark::State &state) { lookUp(state, Misses, false); }
void BM_IsKeyword_LongHit(benchmark::State &state) { lookUp(state, LongHits, true); }
void BM_IsKeyword_LongMiss(benchmark::State &state) { lookUp(state, LongMisses, false); }
BENCHMARK(BM_IsKeyword_Hit);
BENCHMARK(BM_IsKeyword_Miss);
BENCHMARK(BM_IsKeyword_LongHit);
BENCHMARK(BM_IsKeyword_LongMiss);

// The first line also serves alone in the two ParseVBString benchmarks, so changing it shifts
// their figures too.
const std::vector<std::string> DeclarationLines = {
    "Public Function OpenRecordset(ByVal Name As String, Optional ByVal Type As Variant, Optional ByVal "
    "Options As Variant, Optional ByVal LockEdit As Variant) As Recordset",
    "Public Property Get Caption() As String",
    "Public Sub Move(ByVal Left As Single, Optional ByVal Top As Variant, Optional ByVal Width As Variant, "
    "Optional ByVal Height As Variant)",
    "Public Event ItemClick(ByVal Item As ListItem)",
    "    lvwReport = 3",
    "Public Const MaxRows As Long = &H7FFFFFFF&",
    "Public Function Format$(Expression, Optional Format = \"General\") As String ' formats a value",
};

void BM_ParseVBString_Declaration(benchmark::State &state) {
    const std::string &line = DeclarationLines[0];
    std::int64_t tokens = 0;
    for (auto _ : state) {
        // The list is built and destroyed inside the loop, so its allocations count in the time.
        std::vector<std::string> list = ParseVBString(line);
        tokens += static_cast<std::int64_t>(list.size());
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseVBString_Declaration);

// Tokenize and look up every word, as the painter does before it draws: the highlighter's whole
// cost per line apart from painting.
void BM_HighlightLines(benchmark::State &state) {
    ensureLoaded();
    std::int64_t bytes = 0;
    std::int64_t keywords = 0;
    for (auto _ : state) {
        for (const std::string &line : DeclarationLines) {
            const std::vector<std::string> list = ParseVBString(line);
            std::int32_t position = -1;
            // No line holds a carriage return, so the token that ends this loop has to come from
            // the tokenizer's side. Tokens must not be empty, because front() is read unchecked.
            for (const std::string *token = &GetNextToken(list, position); token->front() != '\r';
                 token = &GetNextToken(list, position)) {
                const char c = token->front();
                // Tokens that begin with a digit, quote, bracket or operator skip the lookup.
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#')
                    keywords += IsKeyword(*token) ? 1 : 0;
            }
            bytes += static_cast<std::int64_t>(line.size());
        }
    }
    benchmark::DoNotOptimize(keywords);
    // `bytes` already sums all rounds, so it is not multiplied by the iterations here.
    state.SetBytesProcessed(bytes);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(DeclarationLines.size()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HighlightLines);

// Linear in the line's length: 1 KB to 1 MB of declaration text on one line.
void BM_ParseVBString_LongLine(benchmark::State &state) {
    // Whole copies of 169 characters are added, so the line overshoots: a range of 1,024 gives
    // seven copies, 1,183 characters.
    std::string line;
    while (line.size() < static_cast<std::size_t>(state.range(0))) line += DeclarationLines[0] + ": ";
    for (auto _ : state) {
        std::vector<std::string> list = ParseVBString(line);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
    // The fit uses the real length, not the requested one.
    state.SetComplexityN(static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ParseVBString_LongLine)->RangeMultiplier(8)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
