#pragma once
// The calls of the telephone-number module (libostrel_phone.so), the one part of the program
// that links libphonenumber. That library and what it pulls in (protobuf, ICU's i18n, absl)
// cost every start several milliseconds, and few runs parse a number, so the engine loads the
// module by its first number or region question (engine/PhoneModule.h). Plain C: the module
// and the program hand each other no C++ object, and no exception crosses.
#include <stddef.h>

#if defined(__GNUC__)
#define OSTREL_PHONE_API __attribute__((visibility("default")))
#else
#define OSTREL_PHONE_API
#endif

extern "C" {

// The longest E.164 form the module writes, with its terminating zero: '+', a country code
// of up to 3 digits and a national number of up to 17 (the library's own limit).
enum { OSTREL_PHONE_E164_SIZE = 32 };

// A parser: the library's metadata (loaded by the first parser of the process) and the
// buffers of one caller at a time. Null when the library cannot set up.
typedef struct OstrelPhoneParser OstrelPhoneParser;
OSTREL_PHONE_API OstrelPhoneParser* ostrel_phone_parser_new(void);
OSTREL_PHONE_API void ostrel_phone_parser_free(OstrelPhoneParser* Parser);

// Number: Length bytes of UTF-8. Region: the ISO 3166 code ("US") a number without a country
// code belongs to, "ZZ" for none. The length of the E.164 form ("+12125650000"), written with
// a terminating zero to Out (OSTREL_PHONE_E164_SIZE bytes), when the number parses and is a
// possible number of its country; 0 otherwise.
OSTREL_PHONE_API size_t ostrel_phone_to_e164(OstrelPhoneParser* Parser, const char* Number, size_t Length,
                                             const char* Region, char* Out);

// 1 when the library knows Region ("US", "DE"; upper case) as a region, else 0.
OSTREL_PHONE_API int ostrel_phone_is_known_region(const char* Region);
// The regions the library knows, in order, each followed by one space ("AC AD AE ... ZW "):
// the module's own text, kept while it is loaded.
OSTREL_PHONE_API const char* ostrel_phone_regions(void);
}
