/*
 * Names each folder by process ID and a counter, so parallel test runs stay apart.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path = base / ("upfloat-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // False for a folder that already exists, so the next number is tried.
        if (std::filesystem::create_directory(path, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}
