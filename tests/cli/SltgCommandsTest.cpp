// The commands on SLTG type libraries: dump says which format it read, a document of an SLTG
// file reads as that of its MSFT twin, diff finds their values the same, and a damaged file is
// named with the part that failed.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace qm::cli::testing;

const std::string Sltg = QM_SOURCE_DIR "/tests/fixtures/sltg/";

class SltgCommands : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUILLMARK_REGISTRY_DIR", scratch.file("registry").c_str(), 1); }
    void TearDown() override { unsetenv("QUILLMARK_REGISTRY_DIR"); }

    // The text export without its first lines, which name the file.
    std::string document(const std::string &file) {
        const std::string out = scratch.file(file + ".txt");
        const Outcome run = runDoc({"document", Sltg + file, "--format", "txt", "-o", out});
        EXPECT_EQ(run.status, 0) << run.err;
        std::string text = readFile(out);
        const std::size_t guid = text.find("\nGUID:");
        return guid == std::string::npos ? text : text.substr(guid);
    }

    Scratch scratch;
};

TEST_F(SltgCommands, DumpStatesTheFormat) {
    const Outcome sltg = runDoc({"dump", Sltg + "pe-first.sltg.tlb"});
    EXPECT_EQ(sltg.status, 0) << sltg.err;
    EXPECT_NE(sltg.out.find("\"format\": \"SLTG\""), std::string::npos) << sltg.out.substr(0, 200);
    const Outcome resource = runDoc({"dump", Sltg + "pe-first.sltg.dll"});
    EXPECT_NE(resource.out.find("\"format\": \"SLTG\""), std::string::npos) << resource.out.substr(0, 200);
    const Outcome msft = runDoc({"dump", Sltg + "pe-first.msft.tlb"});
    EXPECT_NE(msft.out.find("\"format\": \"MSFT\""), std::string::npos) << msft.out.substr(0, 200);
}

// Twins whose meaning agrees wholly; the others differ only where the reader tests name it.
TEST_F(SltgCommands, DocumentReadsAsThatOfTheMsftTwin) {
    for (const char *name : {"minimal", "pe-first", "pe-second"}) {
        SCOPED_TRACE(name);
        const std::string msft = document(std::string(name) + ".msft.tlb");
        EXPECT_FALSE(msft.empty());
        EXPECT_EQ(document(std::string(name) + ".sltg.tlb"), msft);
    }
}

// The twins store their enumeration values in different integer types (VT_I4 against VT_INT):
// a client compiled against one still has every value right with the other.
TEST_F(SltgCommands, TwinsStoringAValueInAnotherIntegerTypeKeepTheirValues) {
    const Outcome diff = runDoc({"diff", Sltg + "enums.msft.tlb", Sltg + "enums.sltg.tlb"});
    EXPECT_NE(diff.out.find("Enum SignedValues"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("[QM-B015]"), std::string::npos) << diff.out;
}

TEST_F(SltgCommands, DamagedFilesAreNamedWithThePartThatFailed) {
    std::string bytes = readFile(Sltg + "pe-first.sltg.tlb");
    ASSERT_GT(bytes.size(), 0x60U);
    std::string cycle = bytes;
    cycle[0x2C + 6] = 1; // the library block's entry leads back to the first
    writeFile(scratch.file("cycle.tlb"), cycle);
    const Outcome fatal = runDoc({"dump", scratch.file("cycle.tlb")});
    EXPECT_EQ(fatal.status, 2);
    EXPECT_NE(fatal.err.find("cycle.tlb: block chain: returns to entry 1"), std::string::npos) << fatal.err;

    std::string type = bytes;
    type[0x55] = 0x66; // the magic of the one type block
    writeFile(scratch.file("type.tlb"), type);
    const Outcome partly = runDoc({"declarations", scratch.file("type.tlb")});
    EXPECT_EQ(partly.status, 3);
    EXPECT_NE(partly.err.find("type.tlb: type 0 (Colour): block header magic"), std::string::npos) << partly.err;
    EXPECT_NE(partly.out.find("Public Enum Colour"), std::string::npos) << "the rest is still read";
}

} // namespace
