// The renderer's checks of its callers' use: a failed check prints the C
// library's assertion message (program, source file, line, the function's
// signature and the checked expression as text) and aborts. Unlike assert()
// these checks are part of the renderer's behaviour and stay in every build.
#pragma once

[[noreturn]] void rendererAssertionFailed(const char* expression, const char* file, unsigned line,
                                          const char* signature);

// `text` is the expression as the message shows it, `signature` the text of
// the function that checks.
#define GL_CHECK(condition, text, signature) \
    ((condition) ? static_cast<void>(0) : rendererAssertionFailed(text, __FILE__, __LINE__, signature))
