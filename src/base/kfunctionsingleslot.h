#pragma once

#include <QObject>

#include <functional>

namespace pivra {
namespace base {

// Runs one stored function when a signal reaches onTrigger(), then deletes itself (deleteLater).
// No parent; connect a signal to onTrigger(). Lives on the thread it was created on or moved to.
class KFunctionSingleSlot : public QObject {
    Q_OBJECT
public:
    static KFunctionSingleSlot* create(const std::function<void()>& function);

public slots:
    void onTrigger();

private:
    explicit KFunctionSingleSlot(const std::function<void()>& function);

    std::function<void()> m_function;
};

} // namespace base
} // namespace pivra
