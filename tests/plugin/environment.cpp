// Every test of this binary runs with its settings in a temporary directory
// and with dialogs that no person answers, so that nothing is written to the
// user's settings and nothing waits for keys.
#include <gtest/gtest.h>

#include "dialogs.h"
#include "ini.h"
#include "testfiles.h"

namespace {

class PluginEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        settings_ = std::make_unique<TempDir>();
        SetIniDirectory(settings_->path());
        headless_ = makeHeadlessView(stdout, stderr);
        SetDialogView(headless_.get());
    }
    void TearDown() override {
        SetDialogView(nullptr);
        SetIniDirectory("");
        settings_.reset();
    }

private:
    std::unique_ptr<TempDir> settings_;
    std::unique_ptr<TFormView> headless_;
};

[[maybe_unused]] auto* environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

}  // namespace
