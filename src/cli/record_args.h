#pragma once
// The options of harvik-cli record turned into a run request.

#include "cli/args.h"
#include "cli/record_run.h"

namespace harvik::cli {

// The run asked for, or what is wrong with the options.
Result<RecordRequest> parseRecordRequest(const Args& args);

} // namespace harvik::cli
