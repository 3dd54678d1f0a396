// The renderers put the greys into a bitmap of the display's format.
#include <gtest/gtest.h>

#include "dialogs/IntensityRenderers.h"
#include "framework/qelBitmap.h"
#include "geometry/stcMtxQD.h"

namespace {

TEST(IntensityRenderers, ImageAndResampledImageInTheBitmap) {
    stcMtxQD matrix(2, 3, false);
    matrix[0][0] = 0.0;
    matrix[1][0] = 4.0;
    matrix[0][2] = 1.0;
    qelBitmap bitmap;
    // The range 0 to 4 maps onto greys 64 to 254 in a 2 by 3 bitmap; the cell holding 0 comes out
    // black rather than 64.
    ASSERT_TRUE(renderIntensityImage(nullptr, bitmap, 0, matrix, false, 0.0, 4.0, 64, 254));
    EXPECT_EQ(bitmap.getWidth(), 2);
    EXPECT_EQ(bitmap.getHeight(), 3);
    EXPECT_EQ(bitmap.getPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.getPixel(1, 0), RGB(254, 254, 254));
    // 1.0 is a quarter up the range: 64 + 190 / 4 = 111.5, which shows as 111.
    EXPECT_EQ(bitmap.getPixel(0, 2), RGB(111, 111, 111));

    stcMtxQD plane(128, 128, false);
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j) plane[i][j] = 1.0 + (i / 2) % 2;
    ASSERT_TRUE(renderIntensityImageResampled(nullptr, bitmap, 0, 64, 64, plane, false, 1.0, 2.0, 64, 254));
    EXPECT_EQ(bitmap.getWidth(), 64);
    EXPECT_EQ(bitmap.getHeight(), 64);
    EXPECT_EQ(bitmap.getPixel(0, 10), RGB(64, 64, 64));
    EXPECT_EQ(bitmap.getPixel(1, 10), RGB(254, 254, 254));

    // A definition of 0: an empty black picture.
    ASSERT_TRUE(renderIntensityImageResampled(nullptr, bitmap, 0, 0, 0, plane, false, 1.0, 2.0, 64, 254));
    EXPECT_EQ(bitmap.getWidth(), 1);
    EXPECT_EQ(bitmap.getPixel(0, 0), RGB(0, 0, 0));
}

}  // namespace
