#pragma once
// Names for the rows of table-driven tests: GoogleTest wants letters, digits and '_', and a row
// named "key with subkeys" then runs as key_with_subkeys, so that a failure names its case.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qm::tests {

struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row> &row) const {
        std::string name = row.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

} // namespace qm::tests
