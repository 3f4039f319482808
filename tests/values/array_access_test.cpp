// Element addressing and the index check, shared by every dimensioned array.
#include "tests/support/forked_call.h"
#include "values/dim_array.h"
#include "values/num_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t BAD_INDEX = -9;
constexpr bool UNDIMENSIONED = false;

struct AccessRow {
    double d[4];
    int32_t index[4];
    int64_t offset;  // BAD_INDEX: the access ends the program with error 9
    bool dimensioned = true;
};

const AccessRow ACCESS_ROWS[] = {
    {{5, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {{5, 0, 0, 0}, {4, 0, 0, 0}, 4},
    {{5, 0, 0, 0}, {5, 0, 0, 0}, BAD_INDEX},
    {{5, 0, 0, 0}, {-1, 0, 0, 0}, BAD_INDEX},
    // Dimensions not in use take index 0 only.
    {{5, 0, 0, 0}, {0, 1, 0, 0}, BAD_INDEX},
    {{5, 0, 0, 0}, {0, 0, 0, 1}, BAD_INDEX},
    {{3, 4, 0, 0}, {2, 3, 0, 0}, 11},
    {{3, 4, 0, 0}, {0, 4, 0, 0}, BAD_INDEX},
    {{3, 4, 0, 0}, {3, 0, 0, 0}, BAD_INDEX},
    {{3, 4, 0, 0}, {0, -1, 0, 0}, BAD_INDEX},
    {{2, 3, 4, 0}, {1, 2, 3, 0}, 23},
    {{2, 3, 4, 5}, {1, 2, 3, 4}, 119},
    {{2, 3, 4, 5}, {1, 2, 3, 5}, BAD_INDEX},
    {{2, 3, 4, 5}, {0, 0, 4, 0}, BAD_INDEX},
    // A size 0 between sizes counts as 1 in the multipliers: each k is its
    // own element.
    {{3, 0, 4, 0}, {1, 0, 2, 0}, 7},
    {{3, 0, 4, 0}, {2, 0, 3, 0}, 11},
    {{3, 0, 4, 0}, {1, 1, 0, 0}, BAD_INDEX},
    // A negative size rejects every index.
    {{3, -2, 0, 0}, {0, 0, 0, 0}, BAD_INDEX},
    {{2.9, 0, 0, 0}, {1, 0, 0, 0}, 1},
    {{2.9, 0, 0, 0}, {2, 0, 0, 0}, BAD_INDEX},
    {{2.5, 2.5, 0, 0}, {1, 1, 0, 0}, 3},
    {{3, 0.5, 0, 0}, {2, 0, 0, 0}, 2},
    {{0.5, 0, 0, 0}, {0, 0, 0, 0}, BAD_INDEX},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, BAD_INDEX},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, BAD_INDEX, UNDIMENSIONED},
    // A NaN size gives no elements while later sizes stay large: the index
    // check still keeps to the storage.
    {{1, NaN, 1e9, 0}, {0, 0, 3, 0}, 3},
    {{1, NaN, 1e9, 0}, {0, 0, 70, 0}, BAD_INDEX},
};

template <typename Array>
void checkAccessRows(const char* arrayName) {
    for (const AccessRow& row : ACCESS_ROWS) {
        SCOPED_TRACE(testing::Message() << arrayName << " [" << row.d[0] << ", " << row.d[1] << ", "
                                        << row.d[2] << ", " << row.d[3] << "] at (" << row.index[0]
                                        << ", " << row.index[1] << ", " << row.index[2] << ", "
                                        << row.index[3] << ")");
        auto access = [&row](Array& a) {
            if (row.dimensioned) a.dimension(row.d[0], row.d[1], row.d[2], row.d[3]);
            return a.element(row.index[0], row.index[1], row.index[2], row.index[3]) - a.data;
        };
        if (row.offset != BAD_INDEX) {
            Array a;
            EXPECT_EQ(access(a), row.offset);
            continue;
        }
        ForkedResult child = runForkedWithEndReport([&access] {
            Array a;
            access(a);
        });
        EXPECT_EQ(endedWithCode(child), 9) << child.out;
    }
}

TEST(ArrayAccess, NumArrayOffsetsAndBadIndices) { checkAccessRows<NumArray>("NumArray"); }

TEST(ArrayAccess, StrArrayOffsetsAndBadIndices) { checkAccessRows<StrArray>("StrArray"); }

TEST(ArrayAccess, ByteArrayOffsetsAndBadIndices) { checkAccessRows<ByteArray>("ByteArray"); }

// The report lines of the END that a bad index runs.
TEST(ArrayAccess, BadIndexRunsTheEndSequence) {
    ForkedResult child = runForkedWithEndReport([] {
        NumArray a;
        a.dimension(5);
        a.element(5);
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(child.out.find("shutdown\n-End On Line\n9\n"), std::string::npos) << child.out;
    // The screen driver's clean-up is the last exit-time handler.
    EXPECT_EQ(child.out.substr(child.out.size() - 19), "exit\nCleaning up...");
}

}  // namespace
