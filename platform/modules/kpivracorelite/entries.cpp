#include "stubcorelite.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT IKPivraCoreLite* GetIKPivraCoreLite()
{
    static StubCoreLite* object = new StubCoreLite;
    return object;
}

} // extern "C"
