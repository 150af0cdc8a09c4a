#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/dispatch.h"
#include "platform/player/metafile_fetcher.h"
#include "platform/player/player_machine.h"
#include "platform/player/player_options.h"
#include "platform/player/player_panel.h"
#include "platform/player/stream_engine.h"
#include "platform/qt/hosted_control.h"

namespace olmervane::platform {

// The class name the program's windows give the control.
inline constexpr const char* kPlayerControlClassName = "RealAudioObjectsCtl.RealAudio";

// The members the program calls, by dispatch id.
enum PlayerDispId : DispId {
  kDispClipAddress = 0x66,
  kDispPlayClip = 0x101,
  kDispPauseClip = 0xC9,
  kDispStopClip = 0xCA,
};

// The streaming player at its place on a window: fetches the metafile at
// the clip address, plays its streams in turn and shows what it is doing.
class PlayerControl : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerControl(PlayerOptions options = {}, QWidget* parent = nullptr);
  ~PlayerControl() override;

  void SetClipAddress(std::string address) { address_ = std::move(address); }
  const std::string& clip_address() const { return address_; }
  void Play();
  void Pause();
  void Stop();

  const PlayerStatus& status() const { return machine_.status(); }
  PanelProgress progress() const { return progress_; }
  PlayerPanel* panel() const { return panel_; }

 private:
  void Apply(const PlayerMachine::Actions& actions);
  void Refresh();

  std::string address_;
  PlayerMachine machine_;
  PlayerPanel* panel_;
  std::unique_ptr<StreamEngine> engine_;
  std::unique_ptr<MetafileFetcher> fetcher_;
  QTimer progress_timer_;
  PanelProgress progress_;
  int volume_ = 80;
};

// The control's dispatch interface; it works on the widget while the widget
// lives and does nothing once the window has gone.
std::shared_ptr<Dispatch> MakePlayerDispatch(PlayerControl* control);

// Makes the control for the runtime's hosted class kPlayerControlClassName.
HostedControlFactory MakePlayerControlFactory(PlayerOptions options = {});

}  // namespace olmervane::platform
