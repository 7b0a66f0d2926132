// What the tests of the windows share: a main window of their own, with its
// settings and check records in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <cstdlib>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/TFormTarvMain.h"

namespace tarvel {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TARVEL_HOME", home_.Path().c_str(), 1); }

  // A main window reading its settings from this test's folder.
  std::unique_ptr<TFormTarvMain> NewWindow() { return std::make_unique<TFormTarvMain>(); }

  std::string HomePath(const std::string& name) const { return home_.Path() + "/" + name; }

  TestFolder home_;
};

}  // namespace tarvel
