// RunStateScope: a scope puts the state before any run in force, whatever the state around it,
// and the state around it comes back unchanged when it ends, scope by scope.

#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <gtest/gtest.h>

namespace {

using qm::output::run;
using qm::output::RunStateScope;

// Opens scopes inside scopes and checks that a new one starts from the initial values and that
// closing it uncovers what its surroundings had set. The expectations for those initial values sit
// in this one helper, called right after a scope opens, so a value leaking in from outside fails
// there. The test writes through run(), which reaches the state of the innermost open scope.
void expectBeforeAnyRun() {
    EXPECT_EQ(run().ActivePrinter, nullptr);
    EXPECT_EQ(run().CancelRequested, 0);
    EXPECT_FALSE(run().PrintingInProgress);
    EXPECT_EQ(run().ExportFileName, "");
    EXPECT_EQ(run().DocumentSection, qm::output::SectionBody);
    EXPECT_EQ(run().CurrentComponentName, "");
    EXPECT_EQ(run().CurrentClassName, "");
    EXPECT_EQ(run().CurrentFileName, "");
    EXPECT_EQ(run().CoverSheetPages, 0);
}

TEST(RunStateScope, StartsFreshAndPutsTheStateAroundItBack) {
    // Keeps the writes below, among them a pointer to a local surface, from outliving the test.
    const RunStateScope outer;
    qm::surface::Surface surface;
    run().ActivePrinter = &surface;
    run().CancelRequested = qm::output::CancelFlagSet;
    run().PrintingInProgress = true;
    run().ExportFileName = "/out/doc.rtf";
    run().DocumentSection = qm::output::SectionIndex;
    run().CurrentClassName = "Outer";
    run().CoverSheetPages = 2;
    {
        const RunStateScope inner;
        expectBeforeAnyRun();
        run().CurrentClassName = "Inner";
        {
            const RunStateScope innermost;
            expectBeforeAnyRun();
            run().CurrentClassName = "Innermost";
        }
        EXPECT_EQ(run().CurrentClassName, "Inner");
        // The inner scope never set a printer, so null here shows that closing the innermost one
        // did not uncover the outer surface.
        EXPECT_EQ(run().ActivePrinter, nullptr);
    }
    EXPECT_EQ(run().ActivePrinter, &surface);
    EXPECT_EQ(run().CancelRequested, qm::output::CancelFlagSet);
    EXPECT_TRUE(run().PrintingInProgress);
    EXPECT_EQ(run().ExportFileName, "/out/doc.rtf");
    EXPECT_EQ(run().DocumentSection, qm::output::SectionIndex);
    EXPECT_EQ(run().CurrentClassName, "Outer");
    EXPECT_EQ(run().CoverSheetPages, 2);
}

} // namespace
