#include "audio/mixer.hpp"

#include <pthread.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "audio/log.hpp"
#include "audio/position.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::audio {
namespace {

class Mixer {
public:
    Mixer(BlockSender& blocks, MixSource& source) : blocks_(blocks), source_(source) {}

    void apply(AudioCommand command) {
        std::visit(overloaded{
                       [&](SetProject& c) { set_project(std::move(c.project)); },
                       [&](const Play& c) {
                           position_ = frame_to_sample(c.frame, rate_);
                           sequence_ = c.sequence;
                           playing_ = true;
                           scrub_budget_ = 0;
                           rebuild_ = true;
                       },
                       [&](const Scrub& c) {
                           position_ = frame_to_sample(c.frame, rate_);
                           sequence_ = c.sequence;
                           playing_ = false;
                           scrub_budget_ = kScrubBlocks;
                           rebuild_ = true;
                       },
                       [&](const Stop&) {
                           playing_ = false;
                           scrub_budget_ = 0;
                       },
                   },
                   command);
    }

    void rebuild_if_needed() {
        if (!rebuild_) return;
        rebuild_ = false;
        mix_.reset();
        if (!project_) return;
        // A project that cannot be mixed plays silence until the next rebuild.
        if (auto built = source_.mix_range(*project_)) mix_ = std::move(*built);
    }

    [[nodiscard]] bool active() const { return playing_ || scrub_budget_ > 0; }

    // Makes and sends blocks while there is room and nothing to apply first;
    // false when the receiver is gone.
    bool send_blocks(const CommandReceiver& commands) {
        while (active()) {
            if (blocks_.full() || commands.queued() > 0) return true;
            AudioBlock* block = blocks_.acquire();
            if (block == nullptr) return true;
            mix_into(*block);
            block->sequence = sequence_;
            if (!blocks_.send(block)) return false;
            position_ = position_ > std::numeric_limits<std::int64_t>::max() - std::int64_t{kBlockFrames}
                            ? std::numeric_limits<std::int64_t>::max()
                            : position_ + std::int64_t{kBlockFrames};
            if (!playing_) --scrub_budget_;
        }
        return true;
    }

private:
    void set_project(std::shared_ptr<const models::Project> project) {
        if (!project) return;
        const core::Rational next = project->timeline.frame_rate;
        if (project_ && playing_ && next != rate_ && rate_.valid()) {
            // Keep the frame being heard, not the sample position.
            position_ = frame_to_sample(sample_to_frame(position_, rate_), next);
        }
        project_ = std::move(project);
        rate_ = next;
        rebuild_ = true;
    }

    void mix_into(AudioBlock& block) {
        std::fill(block.samples.begin(), block.samples.end(), 0.0f);
        if (!mix_) return;
        auto mixed = mix_->decode_source(position_, std::span<float, kBlockSamples>(block.samples));
        if (mixed) return;
        logger().warn("audio mix failed, muting until the next edit/seek: {}", mixed.error());
        mix_.reset();
        std::fill(block.samples.begin(), block.samples.end(), 0.0f);
    }

    BlockSender& blocks_;
    MixSource& source_;
    std::shared_ptr<const models::Project> project_;
    core::Rational rate_{0, 0};
    std::unique_ptr<MixState> mix_;
    std::int64_t position_ = 0;
    bool playing_ = false;
    int scrub_budget_ = 0;
    std::uint64_t sequence_ = 0;
    bool rebuild_ = false;
};

}  // namespace

void mixer_loop(CommandReceiver commands, BlockSender blocks, MixSource& source) {
    Mixer mixer(blocks, source);
    for (;;) {
        if (blocks.receiver_gone()) return;
        auto command = commands.recv_until(std::chrono::steady_clock::now() + kCommandWait);
        if (command) {
            // The last of the queued commands wins.
            mixer.apply(std::move(*command));
            while (auto more = commands.try_recv()) mixer.apply(std::move(*more));
        } else if (command.error() == core::RecvError::Disconnected) {
            return;
        }
        mixer.rebuild_if_needed();
        if (!mixer.send_blocks(commands)) return;
    }
}

std::thread start_mixer_thread(CommandReceiver commands, BlockSender blocks,
                               std::shared_ptr<MixSource> source) {
    return std::thread([commands = std::move(commands), blocks = std::move(blocks),
                        source = std::move(source)]() mutable {
        // pthread_setname_np refuses names longer than 15 bytes.
        const std::string os_name(kMixerThreadName.substr(0, 15));
        pthread_setname_np(pthread_self(), os_name.c_str());
        logger().debug("audio mixer started thread=\"{}\"", kMixerThreadName);
        mixer_loop(std::move(commands), std::move(blocks), *source);
        logger().debug("audio mixer stopped thread=\"{}\"", kMixerThreadName);
    });
}

}  // namespace tarvine::desktop::audio
