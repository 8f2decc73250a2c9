#pragma once
// The StyleLabel markup vocabulary, one handler per tag family:
//   [br]                          finish the line
//   [color=#rrggbb] [/color]      text colour ("#" optional; unreadable: 0)
//   [font=ID,SECTION] [/font]     font resource (a failed lookup keeps the font)
//   [image=ID,SECTION,ALIGN,WRAP] image; ALIGN left|center|right|inline,
//                                 WRAP none|single|multi
//   [wrapstyle=none|truncate|wordwrap] [/wrapstyle]
//   [alignv=top|center|bottom|baseline] [/alignv]
//   [alignh=left|center|right] [/alignh]
//   [tabs=X,X,...] [tab] [tab=K]  tab stops; next stop, or the K-th (1-based)
//   [width=W]                     the label's width from here on
// Opening style tags push the current value (also for an unknown keyword,
// which changes nothing), closing ones pop it back.

#include "core/Ref.h"
#include "gui/MarkupTag.h"

#include <vector>

namespace tessaly2 {

// The handlers in registration order: break, colour, font, image, wrap
// style, vertical and horizontal alignment, tabs, width.
std::vector<Ref<MarkupTag>> createMarkupTags();

} // namespace tessaly2
