#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Runs `call` and checks that it throws std::invalid_argument with exactly `message`.
template <typename Call>
void expectInvalidArgument(Call call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}
