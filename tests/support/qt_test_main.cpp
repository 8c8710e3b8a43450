// Entry point of the window tests: a QApplication (offscreen under ctest) around GoogleTest, and,
// as in the configurator, large models and findings freed on a thread of their own.
#include <gtest/gtest.h>

#include <QApplication>

#include "util/memory.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  util::Background_Freeing freeing;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
