// The host framework's service as this library calls it: one request name and its parameters
// as text, answered with a map of texts.
namespace cpp vym.kvesk

service kveskservices {
  map<string, string> applyPivraResource(1: string name, 2: string params)
}
