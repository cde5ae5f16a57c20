#include "tests/toolkit/digest.h"

#include <cstdio>

#include "common/format.h"
#include "platform/process.h"
#include "standins/files.h"

namespace vexa::test {
namespace {

constexpr uint64_t fnv_prime = 0x100000001B3;
constexpr size_t time_stamp_word = 20;  // and the next, of a touch library's frame

}  // namespace

std::vector<Report> Digest::take_reports() {
  std::vector<Report> reports = studio_.take_reports();
  for (Report report : reports) {
    if (!studio_.has_engine() && report[0] == report::frame) {
      report.at(time_stamp_word) = report.at(time_stamp_word + 1) = 0;
    }
    for (const uint8_t byte : to_bytes(report)) hash_ = (hash_ ^ byte) * fnv_prime;
  }
  return reports;
}

testing::AssertionResult Digest::is_as_recorded() {
  take_reports();
  const std::string line =
      format_text("%08X%08X %s", static_cast<unsigned>(hash_ >> 32), static_cast<unsigned>(hash_),
                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::printf("digest: %s\n", line.c_str());

  const std::string recorded = standin::read_text(platform::host_directory() + "digests.txt");
  if (recorded.find(line + '\n') != recorded.npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "the reports are not the recorded ones. If they were meant to change, run "
            "scripts/record-digests. If they differ on some platforms only, that is a fault.";
}

}  // namespace vexa::test
