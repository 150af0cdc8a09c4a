#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "main_window/about_exit.h"
#include "main_window/module1.h"
#include "main_window/program.h"
#include "platform/player/player_control.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/shell_functions.h"
#include "platform/qt/skin_kit.h"
#include "platform/qt/standard_controls.h"
#include "test_doubles.h"

namespace olmervane::testing {

// The program on the real runtime with the standard controls, a recording
// skin object and error boxes off. Tests register further doubles, then
// call StartUp.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    TrayIconData = {};
    runtime_ = std::make_unique<platform::QtFormRuntime>(MakeProgram());
    platform::RegisterStandardControls(*runtime_);
    runtime_->RegisterHostedClass(platform::kSkinClass, RecordingFactory(skin_));
    runtime_->set_error_boxes(false);
  }

  void TearDown() override {
    AboutWindowReference().reset();
    runtime_.reset();
    platform::ResetShellFunctions();
    QCoreApplication::processEvents();
  }

  // The player becomes a recording double with a plain panel.
  void RecordPlayer() {
    runtime_->RegisterHostedClass(platform::kPlayerControlClassName,
                                  RecordingFactory(player_, true));
  }

  platform::QtWindow* form1() const {
    return static_cast<platform::QtWindow*>(runtime_->start_up_window().get());
  }
  QWidget* control(const char* name) const { return form1()->control(name); }
  QComboBox* combo() const { return qobject_cast<QComboBox*>(control("Combo1")); }
  QPushButton* button(const char* name) const { return qobject_cast<QPushButton*>(control(name)); }

  std::shared_ptr<RecordingDispatch> skin_ = std::make_shared<RecordingDispatch>();
  std::shared_ptr<RecordingDispatch> player_ = std::make_shared<RecordingDispatch>();
  std::unique_ptr<platform::QtFormRuntime> runtime_;
};

}  // namespace olmervane::testing
