#include <gtest/gtest.h>

#include "support/address_space.h"

int main(int argc, char** argv) {
  test::ReserveAddressSpaceBelow4Gb();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
