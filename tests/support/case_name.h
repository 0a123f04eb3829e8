#pragma once
// Readable, stable names for parameterized test cases: "chunked, cut inside sizes" becomes
// "ChunkedCutInsideSizes", so a case keeps its name from run to run (ctest --rerun-failed, test
// history) and says what it checks.

#include <cctype>
#include <string>

namespace quorvel::test {

inline std::string caseName(const char* what) {
    std::string out;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            out += upper ? char(std::toupper(c)) : char(c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out.empty() ? std::string("Unnamed") : out;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `what` text.
struct NameByWhat {
    template <class Info> std::string operator()(const Info& info) const { return caseName(info.param.what); }
};

}  // namespace quorvel::test
