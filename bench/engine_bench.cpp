// Pelorin's MD5 engine against OpenSSL's MD5 (EVP_Digest) on the same buffer, in the same
// process, in alternating rounds; prints both throughputs and their ratio.
// The TSC figure counts reference cycles, which equal core cycles only at the
// processor's nominal clock.
#include "digest/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#define PELORIN_HAVE_TSC 1
#endif

namespace {

// 1048576 bytes, well within the std::int32_t length that PelorinDigest casts it to for Md5Append.
const std::size_t kBufferSize = 1 << 20;
const int kRounds = 25;

const std::vector<std::uint8_t>& Buffer()
{
    // Filled on the first call and shared afterwards, so both engines hash identical bytes; the
    // fixed seed repeats the same bytes in every run of the program.
    static const std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> bytes(kBufferSize);
        std::mt19937 random(1);
        std::generate(bytes.begin(), bytes.end(), [&random] { return static_cast<std::uint8_t>(random()); });
        return bytes;
    }();
    return buffer;
}

void PelorinDigest(const std::uint8_t* data, std::size_t size, std::uint8_t digest[16])
{
    Md5Context context;
    Md5Init(&context);
    Md5Append(&context, data, static_cast<std::int32_t>(size));
    Md5Finish(&context, digest);
}

void OpenSslDigest(const std::uint8_t* data, std::size_t size, std::uint8_t digest[16])
{
    EVP_Digest(data, size, digest, nullptr, EVP_md5(), nullptr);
}

// The engine is a template argument, so each instantiation has the plain benchmark::State&
// signature that RegisterBenchmark takes, and both engines go through the same timing code.
template <void (*Digest)(const std::uint8_t*, std::size_t, std::uint8_t*)>
void HashBuffer(benchmark::State& state)
{
    const std::vector<std::uint8_t>& buffer = Buffer();
    std::uint8_t digest[16];
#ifdef PELORIN_HAVE_TSC
    const unsigned long long start = __rdtsc();
#endif
    for (auto _ : state) {
        Digest(buffer.data(), buffer.size(), digest);
        // Nothing reads the digest, so without this the compiler could drop the work that produces
        // it.
        benchmark::DoNotOptimize(digest);
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(buffer.size());
#ifdef PELORIN_HAVE_TSC
    // Reference cycles for the whole loop over all bytes hashed: 100 iterations make 104857600
    // bytes, so 524288000 cycles would give 5.00.
    state.counters["tsc_per_byte"] = static_cast<double>(__rdtsc() - start) / bytes;
#endif
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Keeps every run's figures so that the summary can take medians.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The bare registered name, without the suffix that MinTime adds to the full name, so
            // all rounds of one engine gather under the key main looks up.
            const std::string name = run.run_name.function_name;
            // The library derives this counter from SetBytesProcessed; at() throws if a run lacks
            // it.
            throughput_[name].push_back(run.counters.at("bytes_per_second"));
            const auto tsc = run.counters.find("tsc_per_byte");
            if (tsc != run.counters.end())
                tscPerByte_[name].push_back(tsc->second);
        }
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    // Takes a copy, because sorting the stored runs would lose the round order that the ratios
    // rely on. With 25 values it returns index 12, the middle one; an even count gives the upper
    // of the two middle values. An empty list gives 0, which is what the cycle columns show in a
    // build without the TSC.
    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    std::map<std::string, std::vector<double>> throughput_;
    std::map<std::string, std::vector<double>> tscPerByte_;
};

} // namespace

int main(int argc, char** argv)
{
    Buffer();
    // Benchmarks run in the order they are registered, so registering the pair once per round is
    // what makes the engines alternate.
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("pelorin", HashBuffer<PelorinDigest>)->MinTime(0.1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("openssl", HashBuffer<OpenSslDigest>)->MinTime(0.1)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const std::vector<double>& pelorinRuns = collector.throughput_["pelorin"];
    const std::vector<double>& opensslRuns = collector.throughput_["openssl"];
    const double pelorin = Collector::Median(pelorinRuns);
    const double openssl = Collector::Median(opensslRuns);
    // Each round's two runs are next to each other in time and share the machine's
    // load, so the ratio is taken per round.
    std::vector<double> ratios;
    // Entry i of both lists comes from round i; a surplus entry in the longer list has no partner
    // and is left out.
    for (std::size_t i = 0; i < pelorinRuns.size() && i < opensslRuns.size(); ++i)
        ratios.push_back(pelorinRuns[i] / opensslRuns[i]);
    std::printf("\n%-8s median of %d rounds, %zu-byte buffer (%d-bit build)\n", "", kRounds, kBufferSize,
                static_cast<int>(sizeof(void*) * 8));
    std::printf("pelorin  %8.1f MB/s  %5.2f TSC cycles/byte\n", pelorin / 1e6,
                Collector::Median(collector.tscPerByte_["pelorin"]));
    std::printf("openssl  %8.1f MB/s  %5.2f TSC cycles/byte\n", openssl / 1e6,
                Collector::Median(collector.tscPerByte_["openssl"]));
    // A ratio above 1 means pelorin was faster: 600 MB/s against 500 MB/s gives 1.200.
    std::printf("ratio    %8.3f (median of the rounds' pelorin / openssl throughput; min %.3f, max %.3f)\n",
                Collector::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
