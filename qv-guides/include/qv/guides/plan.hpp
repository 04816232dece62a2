#pragma once
// The master plan: the user's move plan, sent by the interface as one JSON
// document, completed with defaults and typeset as a PDF.
#include <array>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/rows.hpp"

namespace qv::guides {

// The plan's sections in the order the document prints them.
inline constexpr std::array<std::string_view, 5> PLAN_SECTIONS = {"why", "where", "what", "who", "how"};

// The master-plan template, mounted as "main.typ".
std::string_view plan_template();

// Everything the template reads besides the compiled-in brand kit, in world
// order: one focus map per county of the plan with a US county code, the
// sixteen icons, then "data.json" (the completed plan, compact, keys sorted).
// Errors: "the plan must be a JSON object", "plan.<section> must be an object",
// "plan.progress must be an object". The plan itself is never changed.
Result<std::vector<VirtualFile>> plan_world(const Json& plan);

// plan_world typeset through plan_template. Draws its maps from the US
// topology whatever edition the calling thread carried before.
Result<RenderedPdf> plan_pdf(const Json& plan);

}  // namespace qv::guides
