#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "handlers/ugcresource/ugcservice/ugcexts.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// A step of the consumer's own, on the published step base: it names the record and succeeds.
class NamingStep : public KUgcAsyncAction {
public:
    void exec() override
    {
        if (auto record = getResInfo())
            record->name = QStringLiteral("consumer-") + record->id;
        KUgcAsyncAction::exec();
    }
};

} // namespace

// Runs a step of its own over a record read from a map, then prints the record's name and the
// picture suffixes the library accepts.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto record = std::make_shared<KUgcResourceInfo>(
        KUgcResourceInfo::fromMap({ { QStringLiteral("id"), QStringLiteral("7") } }));
    int result = 1;
    NamingStep step;
    step.setResInfo(record);
    step.successCallback = [&result](const KUgcResourceInfo& done) { result = done.name.isEmpty() ? 1 : 0; };
    step.exec();
    std::printf("name: %s, pictures: %s\n", qPrintable(record->name),
        qPrintable(UGCExts::getFiltersPicture().join(QLatin1Char(' '))));
    return result;
}
