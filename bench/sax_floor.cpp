// The floor for XML reading: a SAX2 pass over a file with handlers that do nothing, with the
// same reader settings the client uses. Prints the seconds the pass took.
//
//   vx_sax_floor FILE
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace xercesc;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    XMLPlatformUtils::Initialize();
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
        reader->setFeature(XMLUni::fgXercesSchema, false);
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        SecurityManager security;
        security.setEntityExpansionLimit(2000);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
        DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setLexicalHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->parse(argv[1]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%.6f\n", elapsed.count());
    }
    XMLPlatformUtils::Terminate();
    return 0;
}
