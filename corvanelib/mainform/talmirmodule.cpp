// The style module "talmir": its window is made when the module is loaded.
#include "mainform/stylemodule.h"
#include "mainform/talmirmainform.h"

namespace corvane {

void registerTalmirMainForm() {
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.talmir.talmir"),
                           [] { return new StyleModule<TalmirMainForm>; });
}

}  // namespace corvane
