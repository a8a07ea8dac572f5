#include "storestub/storestubserver.h"

#include <httplib.h>

// Default answers of the profession and group-match queries; tests script their own with setResponse.
STORESTUB_ENDPOINTS(profession)
{
    Q_UNUSED(stub)
    http.Get("/proxy/pivra/partner.php/api/startup/v2/pro_recommend/profession_v2",
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"result\":\"ok\",\"data\":{\"group\":[\"designer\",\"teacher\"],\"tag\":\"edu\"}}",
                "application/json");
        });
    http.Get("/proxy/recommend/profession/v1/index_v2", [](const httplib::Request& req, httplib::Response& res) {
        const std::string include = req.get_param_value("include");
        const bool match = include.find("designer") != std::string::npos;
        res.set_content(match ? "{\"result\":\"ok\",\"data\":[\"designer\"]}" : "{\"result\":\"ok\",\"data\":[]}",
            "application/json");
    });
}
