#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What the installer session's UI handler makes of the installer's action and progress
// messages: the current action text and a total and position that the progress display shows.
//
// A progress message holds up to four numbered fields ("1: 0 2: 500 3: 1 4: 1"): each value is
// read from after the next ": " up to the following blank as a signed 32-bit integer, widened to
// 64 bits before any sign is dropped; a field that cannot be read makes all four 0. Missing
// fields are 0.
//   field 1 = 0, reset: total = |field 2| unless field 2 is 0; position = 0; direction +1 when
//                       field 3 is 0, -1 when it is 1;
//   field 1 = 1, action information: step = 0 when field 3 is 0, field 2 when it is 1;
//   field 1 = 2, report: position += direction * field 2;
//   field 1 = 3, add to total: total += |field 2|.
// An empty progress text changes nothing.
std::array<std::int64_t, 4> ReadProgressFields(std::string_view text);

// The handler's state. It is reset only by reset messages, so it carries over from one session
// to the next in the same run.
class InstallerProgress {
  public:
    // Action start ("Action 12:00:00: InstallFiles. Copying new files"): the text after the
    // first "." and the character that follows it; the whole message when it has no ".".
    void ActionStart(std::string_view message);
    // Action data: the message becomes the action text; position += step.
    void ActionData(std::string_view message);
    void Progress(std::string_view message);

    const std::string& ActionText() const { return action_text_; }
    std::int64_t Total() const { return total_; }
    std::int64_t Position() const { return position_; }
    std::int64_t Step() const { return step_; }
    int Direction() const { return direction_; }

  private:
    std::string action_text_;
    std::int64_t total_ = 0;
    std::int64_t position_ = 0;
    std::int64_t step_ = 0;
    int direction_ = 1;
};
