#pragma once
// Tests that need the offscreen OpenGL context or the built ardelio-cli skip where these cannot
// be had; with ARDELIO_REQUIRE_GL=1 (set by CI) they fail instead, so that a run never claims
// more than it tested.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace ardelio::testing {

inline bool GlRequired() {
    const char* value = std::getenv("ARDELIO_REQUIRE_GL");
    return value && *value && std::string_view(value) != "0";
}

}  // namespace ardelio::testing

// Skips the test, or fails it when required; the reason streams after it. GTEST_SKIP and FAIL
// return from the test body itself, hence a macro built as they are.
#define ARDELIO_SKIP_WITHOUT_GL()                                                          \
    return ::testing::internal::AssertHelper(                                              \
               ::ardelio::testing::GlRequired() ? ::testing::TestPartResult::kFatalFailure \
                                                : ::testing::TestPartResult::kSkip,        \
               __FILE__, __LINE__, "ARDELIO_REQUIRE_GL") = ::testing::Message()
