#pragma once

#include <QString>
#include <QVariantMap>

class KxWebViewJSContext;

// The shapes in which the page methods answer. Most write "callstatus" and "errormsg" into the
// call's result; a few name the text "msg" or "message" instead, the encryption method answers under
// "encrypted", and the UGC handler reports its outcomes to a page callback as "ok" with "errormsg"
// "success" or "error". Pages read these keys as they are.
namespace pageanswer {

// {"callstatus": "error", "errormsg": message}
void setError(KxWebViewJSContext& ctx, const char* message);
void setError(KxWebViewJSContext& ctx, const QString& message);
// {"callstatus": "error", "msg": message}
void setErrorMsg(KxWebViewJSContext& ctx, const char* message);
// {"callstatus": "error", "message": message}
void setErrorMessage(KxWebViewJSContext& ctx, const char* message);
// {"encrypted": "error", "msg": message}
void setEncryptionError(KxWebViewJSContext& ctx, const char* message);
// {"callstatus": "ok", "errormsg": "success"}
void setSuccess(KxWebViewJSContext& ctx);
// {"callstatus": "ok", "errormsg": "success" or "error", "result": result}: a UGC outcome for a page
// callback; a failure is "ok" too, told apart by "errormsg" and the code in the result.
QVariantMap ugcCallbackAnswer(const QVariantMap& result, bool success);

} // namespace pageanswer
