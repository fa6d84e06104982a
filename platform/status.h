// The result of every call of the disk seam and of every operation: ok, or a
// failure carrying the text the user must read and the caption it goes under.
#pragma once

#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;

  // A failure. From the seam, `text` says why a call failed ("Permission
  // denied") and the caption is left to the operation that shows it; from
  // an operation, `text` is the whole message.
  static Status Failure(std::string text, std::string caption = "Error") {
    Status status;
    status.failed_ = true;
    status.text_ = std::move(text);
    status.caption_ = std::move(caption);
    return status;
  }

  bool ok() const { return !failed_; }
  const std::string& text() const { return text_; }
  const std::string& caption() const { return caption_; }

 private:
  bool failed_ = false;
  std::string text_;
  std::string caption_;
};

}  // namespace platform
