/*
 * Drives the hosted player control from the three playback buttons. Play turns the combo's text
 * into a catalogue entry and hands its address to the player; pause and stop are single calls.
 */
#include "main_window/playback.h"

#include "catalogue/catalogue.h"

namespace olmervane {

using platform::CallMethod;
using platform::Check;
using platform::PutProperty;
using platform::Variant;

void PlaySelected(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  std::u16string text;
  Check(form1.Combo("Combo1")->GetText(text));
  const auto match = FindCatalogueEntry(text);
  // The combo is editable, so its text may match no title; the player is then left untouched, and
  // a clip already playing is not stopped.
  if (!match) return;
  const Variant address = Variant::Bstr(match->entry->clip_address);
  // Entry 1 keeps an order of its own: the address goes in before the stop.
  if (match->number == 1) {
    PutProperty(*form1.HostedControl("RealAudio1"), kClipAddressMember, address);
    CallMethod(*form1.HostedControl("RealAudio1"), kStopClipMember);
  } else {
    CallMethod(*form1.HostedControl("RealAudio1"), kStopClipMember);
    PutProperty(*form1.HostedControl("RealAudio1"), kClipAddressMember, address);
  }
  // Comes last in both orders, once the address is set and the stop call made.
  CallMethod(*form1.HostedControl("RealAudio1"), kPlayClipMember);
}

void PausePlayback(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  CallMethod(*form1.HostedControl("RealAudio1"), kPauseClipMember);
}

void StopPlayback(platform::FormRuntime& /*runtime*/, platform::Window& form1) {
  CallMethod(*form1.HostedControl("RealAudio1"), kStopClipMember);
}

}  // namespace olmervane
