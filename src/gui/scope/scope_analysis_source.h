#pragma once
// The oscilloscope as the source the cylinder analyses read: the recording it shows, its
// channels, selection and markers, and the samples its chart decodes.

#include "gui/analysis/analysis_source.h"

#include <functional>

namespace harvik {
class SignalRecord;
namespace sensors {
struct CatalogueSet;
}
} // namespace harvik

namespace harvik::gui {

class OscilloscopeWindow;

// `scope` gives the window once it exists (null before).
AnalysisSource scopeAnalysisSource(std::function<OscilloscopeWindow*()> scope,
                                   const SignalRecord& record,
                                   const sensors::CatalogueSet& catalogues);

} // namespace harvik::gui
