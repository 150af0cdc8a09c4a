/*
 * Ties a player panel, a metafile fetcher and a stream engine to one PlayerMachine, and offers the
 * whole as a hosted control driven through a Dispatch. Panel buttons, dispatched methods and the
 * reports of fetcher and engine go to the machine; Apply carries out the actions it returns, then
 * updates the panel through Refresh. Seeking and volume bypass the machine and go straight to the
 * engine.
 */
#include "platform/player/player_control.h"

#include <QPointer>
#include <QVBoxLayout>

#include "platform/ansi.h"
#include "platform/player/gst_worker.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {
namespace {

// Keeps its own copy of the address and only a weak pointer to the control. A holder may keep this
// object after the widget is gone: the address can then still be read and set, while the three
// methods do nothing.
class PlayerDispatch : public Dispatch {
 public:
  explicit PlayerDispatch(PlayerControl* control) : control_(control) {}

  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override {
    switch (id) {
      case kDispClipAddress:
        if (kind == InvokeKind::PropertyPut) {
          // A put takes exactly one string, and a failed check leaves the old address in place.
          if (args.size() != 1 || args[0].type != VarType::Bstr)
            throw RuntimeError(kErrTypeMismatch);
          address_ = args[0].bstr;
          if (control_) control_->SetClipAddress(ToUtf8(address_));
          return {};
        }
        if (kind == InvokeKind::PropertyGet) {
          if (!args.empty()) throw RuntimeError(kErrTypeMismatch);
          return Variant::Bstr(address_);
        }
        throw RuntimeError(kErrNotSupported);
      case kDispPlayClip:
      case kDispPauseClip:
      case kDispStopClip:
        if (kind != InvokeKind::Method) throw RuntimeError(kErrNotSupported);
        if (!args.empty()) throw RuntimeError(kErrTypeMismatch);
        if (!control_) return {};
        if (id == kDispPlayClip)
          control_->Play();
        else if (id == kDispPauseClip)
          control_->Pause();
        else
          control_->Stop();
        return {};
      default:
        throw RuntimeError(kErrNotSupported);
    }
  }

 private:
  QPointer<PlayerControl> control_;
  std::u16string address_;
};

}  // namespace

PlayerControl::PlayerControl(PlayerOptions options, QWidget* parent) : QWidget(parent) {
  // The worker starts with the control, though GStreamer waits for the
  // first Play: so it is there to wind the pipeline down at exit, after
  // the runtime's exit-time shutdown.
  PostToGstWorker([] {});
  panel_ = new PlayerPanel(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  setFocusProxy(panel_->play_button());
  // Set before volumeChanged is connected below, so a signal from this call can't reach the lambda
  // while engine_ is still null.
  panel_->SetVolume(volume_);

  // Each report passes on the generation it belongs to, and the machine's answer goes through
  // Apply. These lambdas and the fetcher's hold a plain this, so neither engine_ nor fetcher_ may
  // outlive the control.
  StreamEngine::Listener listener;
  listener.opened = [this](uint64_t g, bool live) { Apply(machine_.StreamOpened(g, live)); };
  listener.buffering = [this](uint64_t g, int p) { Apply(machine_.StreamBuffering(g, p)); };
  listener.playing = [this](uint64_t g) { Apply(machine_.StreamPlaying(g)); };
  listener.ended = [this](uint64_t g) { Apply(machine_.StreamEnded(g)); };
  listener.failed = [this](uint64_t g, PlayerError e) { Apply(machine_.StreamFailed(g, e)); };
  listener.clock_lost = [this](uint64_t g) { Apply(machine_.StreamClockLost(g)); };
  engine_ = std::make_unique<StreamEngine>(options, std::move(listener));
  // The panel counts volume in percent, the engine as a fraction: 50 becomes 0.5.
  engine_->SetVolume(volume_ / 100.0);
  fetcher_ = std::make_unique<MetafileFetcher>(
      options,
      [this](uint64_t g, std::vector<std::string> entries) {
        Apply(machine_.MetafileFetched(g, std::move(entries)));
      },
      [this](uint64_t g, PlayerError e) { Apply(machine_.MetafileFailed(g, e)); });

  connect(panel_, &PlayerPanel::playRequested, this, &PlayerControl::Play);
  connect(panel_, &PlayerPanel::pauseRequested, this, &PlayerControl::Pause);
  connect(panel_, &PlayerPanel::stopRequested, this, &PlayerControl::Stop);
  connect(panel_, &PlayerPanel::seekRequested, this, [this](qint64 ms) { engine_->Seek(ms); });
  connect(panel_, &PlayerPanel::volumeChanged, this, [this](int percent) {
    volume_ = percent;
    engine_->SetVolume(percent / 100.0);
  });
  progress_timer_.setInterval(250);
  connect(&progress_timer_, &QTimer::timeout, this, &PlayerControl::Refresh);
}

// The actions Stop returns are dropped, since fetcher_ and engine_ are destroyed right after. Both
// go here, ahead of the other members and the child widgets, because their callbacks use those
// through Apply.
PlayerControl::~PlayerControl() {
  // Silence and hand the pipeline to the worker to wind down; drop the fetch.
  machine_.Stop();
  fetcher_.reset();
  engine_.reset();
}

// The static's initialiser runs once in the process, however many controls there are and however
// often Play is called.
void PlayerControl::Play() {
  // GStreamer and its registry are loaded at the first Play, on the worker
  // while the metafile comes, not at start-up: a window left idle never
  // needs them, and they are the greater part of its memory.
  static const bool loading = [] {
    PostToGstWorker([] { StreamEngine::Available(); });
    return true;
  }();
  (void)loading;
  Apply(machine_.Play(address_));
}
void PlayerControl::Pause() { Apply(machine_.Pause()); }
void PlayerControl::Stop() { Apply(machine_.Stop()); }

// Actions are carried out in the order the machine lists them, with one Refresh after the last,
// even when the list is empty.
void PlayerControl::Apply(const PlayerMachine::Actions& actions) {
  for (const PlayerAction& action : actions) {
    switch (action.kind) {
      case PlayerAction::kFetch:
        // The engine hears of the generation before the fetch starts, so it is prepared by the
        // time the fetcher reports.
        engine_->PrepareCopy(action.generation);
        fetcher_->Start(action.generation, action.address);
        break;
      case PlayerAction::kCancelFetch:
        fetcher_->Cancel();
        break;
      case PlayerAction::kOpen:
        // Without this the last stream's position and length would show until the new one reports
        // its own.
        progress_ = {};
        engine_->Open(action.generation, action.address);
        break;
      case PlayerAction::kSetPlaying:
        engine_->SetPlaying(true);
        break;
      case PlayerAction::kSetPaused:
        engine_->SetPlaying(false);
        break;
      case PlayerAction::kClose:
        engine_->Close();
        break;
    }
  }
  Refresh();
}

void PlayerControl::Refresh() {
  if (engine_->is_open()) {
    const StreamEngine::Progress p = engine_->QueryProgress();
    // A paused or buffering stream keeps the last position it reported.
    if (p.position_ms >= 0) progress_.position_ms = p.position_ms;
    // A length of zero or less doesn't replace one already known.
    if (p.duration_ms > 0) progress_.duration_ms = p.duration_ms;
    progress_.seekable = p.seekable;
    // Calling start() on a running timer begins its interval anew, so frequent calls from Apply
    // would keep putting off the next tick.
    if (!progress_timer_.isActive()) progress_timer_.start();
  } else {
    // progress_ keeps its last values after the stream closes, until the next kOpen clears them.
    progress_timer_.stop();
  }
  panel_->Show(machine_.status(), progress_);
}

std::shared_ptr<Dispatch> MakePlayerDispatch(PlayerControl* control) {
  return std::make_shared<PlayerDispatch>(control);
}

// The factory holds its own options and copies them into each control, so it can be called more
// than once.
HostedControlFactory MakePlayerControlFactory(PlayerOptions options) {
  return [options = std::move(options)](const HostedControlContext& context) {
    // Given a parent widget, the control is deleted along with it, while the dispatch made for it
    // may live on.
    auto* control = new PlayerControl(options, context.parent);
    return HostedControlInstance{MakePlayerDispatch(control), control};
  };
}

}  // namespace olmervane::platform
