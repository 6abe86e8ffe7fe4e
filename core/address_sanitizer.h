// VORN_ADDRESS_SANITIZER: defined when this translation unit is built with the address
// sanitizer, which g++ announces with __SANITIZE_ADDRESS__ and clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif
