/*
 * Lists the element's settings by name for reflection and registers the component; the sizes
 * themselves are answered straight from these fields, so there is nothing to calculate before a
 * layout asks for them.
 */
#include "engine/UI/LayoutElement.h"

namespace Engine {

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight)
        .Field("layoutPriority", &LayoutElement::layoutPriority);
}
TAVRIN_REGISTER_COMPONENT(LayoutElement);

}  // namespace Engine
