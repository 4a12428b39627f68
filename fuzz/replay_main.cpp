// Runs a fuzz target's entry function once on every file of the folders (or files) named on the
// command line, in name order: the test command replays each corpus and every kept crash input with
// the compilers the tests use, without clang or libFuzzer. An input that crashes the target, or that
// the target rejects with abort(), fails the run, and the last "replay:" line names it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for libFuzzer: a target that needs no set-up does not define it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const fs::path& path)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files.push_back(path);
    } else if (fs::is_directory(path, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::size_t total = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path folder(argv[i]);
        const std::vector<fs::path> files = inputsOf(folder);
        if (files.empty() && !fs::exists(folder))
            std::printf("replay: %s does not exist, nothing to replay there\n", argv[i]);
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::printf("replay: cannot read %s\n", file.c_str());
                return 1;
            }
            std::printf("replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
            std::fflush(stdout);
            // A buffer of exactly the input's size, as libFuzzer gives it, so that a sanitizer sees
            // a read past its end.
            const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), data.get());
            LLVMFuzzerTestOneInput(data.get(), bytes.size());
            ++total;
        }
    }
    if (total == 0) {
        std::printf("replay: no inputs found\n");
        return 1;
    }
    std::printf("replay: %zu inputs passed\n", total);
    return 0;
}
