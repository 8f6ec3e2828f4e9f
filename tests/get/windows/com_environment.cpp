// The test site makes its JPEG images with WIC, which needs COM on the thread
// that runs the tests (the program under test needs none of its own).

#include <objbase.h>

#include <gtest/gtest.h>

namespace {

class ComEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    void TearDown() override {
        if (initialised_) {
            CoUninitialize();
        }
    }

  private:
    bool initialised_ = false;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace
