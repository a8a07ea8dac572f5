#pragma once

class KVeskServicesCobClient;

// Answers of the host service to the resource shop's requests.
class KxResourceShopController {
public:
    KxResourceShopController() = delete;

    // The continuation of an applyPivraResource call: reads the reply (the direct path's result
    // map, or the asynchronous client's reply) and logs a failure. The reply changes nothing else;
    // no exception leaves this function. Runs where the client delivers its reply; touches only
    // the client and the logger.
    static void recv_applyPivraResource(KVeskServicesCobClient* client);
};
