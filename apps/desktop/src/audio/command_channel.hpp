#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "audio/protocol.hpp"

namespace tarvine::desktop::audio {

struct CommandChannelState;

// The sending end of the mixer's unbounded command channel. Copies share the
// channel; it closes when the last sender is gone.
class CommandSender {
public:
    explicit CommandSender(std::shared_ptr<CommandChannelState> state);
    CommandSender(const CommandSender& other);
    CommandSender(CommandSender&& other) noexcept;
    CommandSender& operator=(CommandSender other) noexcept;
    ~CommandSender();

    // Never blocks; false when the receiver is gone (the command is dropped).
    bool send(AudioCommand command) const;

private:
    std::shared_ptr<CommandChannelState> state_;
};

class CommandReceiver {
public:
    explicit CommandReceiver(std::shared_ptr<CommandChannelState> state);
    CommandReceiver(CommandReceiver&&) noexcept = default;
    CommandReceiver& operator=(CommandReceiver&&) noexcept = default;
    ~CommandReceiver();

    enum class Wait { kCommand, kTimeout, kClosed };

    // Waits up to `timeout` for a command. Queued commands are handed out
    // before a closed channel is reported.
    Wait recv_for(std::chrono::microseconds timeout, std::optional<AudioCommand>& out);
    // A queued command, without waiting.
    std::optional<AudioCommand> try_recv();
    [[nodiscard]] bool has_pending() const;

private:
    std::shared_ptr<CommandChannelState> state_;
};

std::pair<CommandSender, CommandReceiver> make_command_channel();

}  // namespace tarvine::desktop::audio
