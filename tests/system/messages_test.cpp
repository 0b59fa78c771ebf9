// Everything a command prints, lines and text written as it comes alike, shows no secret.
#include "system/messages.h"

#include "credentials/run_secrets.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(Messages, LinesAndStreamedTextAreMaskedWhenTheyLeave) {
    zol::rememberRunSecret("Msg-S3cret-41");
    std::ostringstream out;
    {
        zol::Messages messages(out);
        messages.line("Error: denied Msg-S3cret-41 at https://u:pw@h/x");
        // A secret written in pieces is masked whole: text passes on at a flush.
        messages.stream() << "  notes.txt{Msg-S3" << "cret-41}" << std::endl;
        messages.stream() << "Metric: 1 msec";
    }
    EXPECT_EQ(out.str(), "Error: denied ******** at https://********@h/x\n  notes.txt{********}\nMetric: 1 msec");
}

}  // namespace
