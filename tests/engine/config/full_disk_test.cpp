// A save that runs out of room. Only POSIX lets a process limit the size of its own files.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/file.h"
#include "tests/engine/config/fixture.h"

namespace vexa::engine {
namespace {

// Room for the file in bytes, with the code and the error lines that a save must then give.
struct Shortage {
  size_t room_bytes;
  int result;
  Lines errors;
};

// One in each piece of the file.
std::vector<Shortage> binary_shortages() {
  const std::string cause = std::to_string(EFBIG);
  // The header takes 160 bytes, so 159 stop it one short. The next piece ends at 412: with 411
  // bytes it fails as -1, with 412 it fits and the write behind it fails as -2, as it does when
  // only the last of 13290 bytes is missing.
  return {{159, -128, {"config write error " + cause}},
          {411, -7, {"config write error(-1, " + cause + ")!"}},
          {412, -7, {"config write error(-2, " + cause + ")!"}},
          {13289, -7, {"config write error(-2, " + cause + ")!"}}};
}

std::vector<Shortage> text_shortages(const std::string& text) {
  const std::string text_error = "configuration write error!";
  const std::string block_error = "unable to write encrypted data!";
  const size_t end_line = text.find("\n====\r\n");
  // The offsets come from a whole saved text, so each shortage stays in its piece when the text
  // grows.
  return {{0, -125, {text_error}},
          {text.find("[chip]"), -128, {text_error}},
          {text.find("begin-base64"), -129, {block_error}},
          {end_line - 10, -129, {"error writing config file", block_error}},
          {end_line, -129, {block_error}},
          {text.size() - 1, -128, {text_error}}};
}

class FullDisk : public ConfigTest {
 protected:
  int save_within(size_t room_bytes) {
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops. The hard one stays, or the process could not raise the limit
    // again afterwards.
    const rlimit tight{room_bytes, usual.rlim_max};
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    const int result = save();
    setrlimit(RLIMIT_FSIZE, &usual);
    return result;
  }
};

TEST_F(FullDisk, ASaveSaysWhichPieceFailedAndLeavesOnlyTheOldFile) {
  // This save has no limit. Its first character tells a text from a binary file, and its length
  // places the shortages.
  ASSERT_EQ(save(), 0);
  const std::string whole = file_contents();
  write_file("old");

  for (const Shortage& shortage :
       whole.starts_with(';') ? text_shortages(whole) : binary_shortages()) {
    SCOPED_TRACE(shortage.room_bytes);
    EXPECT_EQ(save_within(shortage.room_bytes), shortage.result);
    EXPECT_EQ(take_errors(), shortage.errors);
    EXPECT_EQ(file_contents(), "old");
    EXPECT_FALSE(std::filesystem::exists(platform::staging_path(path)));
  }
}

}  // namespace
}  // namespace vexa::engine
