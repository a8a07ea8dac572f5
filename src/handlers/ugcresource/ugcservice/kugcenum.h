#pragma once

#include "base/kpivraexport.h"

#include <QObject>
#include <QString>

// Carries the meta-enums of the UGC service, so that their enumerator names can be looked up and
// printed at run time. The enums have int as their underlying type: records hold them as plain ints
// taken from pages, and any int may be cast to them.
class PIVRA_EXPORT KUgcEnum : public QObject {
    Q_OBJECT
public:
    KUgcEnum();

    enum KUgcResourceType : int {
        invalidResource = -1,
        TEMPLATE = 1,
        TABLE = 2,
        SLIDE = 3,
        FONT = 5,
        TEXTBOX = 7,
        PICTURES = 8,
        ICONS = 9,
        CHARTS = 10,
        AUDIO = 12,
        VIDEO = 13,
        SINGLESHAPE = 24,
        GROUPSHAPE = 25,
        PICTURE = 26,
        ICON = 27,
    };
    Q_ENUM(KUgcResourceType)

    enum KUgcAppType : int {
        invalidApp = -1,
        VYM = 1,
        CALVO = 2,
        SLIDRA = 3,
        PDF = 4,
    };
    Q_ENUM(KUgcAppType)

    enum KUgcErrorCode : int {
        NO_SUPPORT = -1,
        SUCCESS = 0,
        USER_CANCEL = 1,
        CLOUD_SPACE_NOT_ENOUGH = 2,
        FILE_SIZE_OVER_LIMIT = 3,
        CLOUD_NETWORK_ERROR = 4,
        OBX_UPLOAD_ERROR = 5,
        PIVRA_ADD_RECORD_ERROR = 6,
        PIVRA_DELETE_RECORD_ERROR = 7,
        TASK_ID_NOT_FOUND = 8,
        GENERATE_THUMB_IMAGE_ERROR = 9,
        NOT_SUPPORT_FORMAT_SELECTED_ERROR = 10,
        CLOUD_CACHE_IS_FULL_ERROR = 11,
        CLOUD_PERSONAL_WORKSPACE_FORBID = 12,
        USER_SELECT_MIX_TYPE_ERROR = 13,
        INTERNAL_ERROR_CODE_BASE = 65535,
        CLOUD_FILE_NOT_FOUND_ERROR = 65536,
    };
    Q_ENUM(KUgcErrorCode)

    enum KUgcNotifyType : int {
        UPLOAD_BEGIN = 1,
        UPLOAD_SUCCESS = 2,
        UPLOAD_FAILURE = 3,
    };
    Q_ENUM(KUgcNotifyType)
};

// The JSON key of a value: its enumerator name in lower case ("pictures", "vym"); empty for a value
// that is no enumerator. Reentrant.
QString enumKeyLower(KUgcEnum::KUgcResourceType value);
QString enumKeyLower(KUgcEnum::KUgcAppType value);
// The "codeMsg" key of an error code, by the same rule.
QString ugcErrorCodeKey(KUgcEnum::KUgcErrorCode value);
