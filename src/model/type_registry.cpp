#include "model/type_registry.h"

#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/record_stream.h"
#include "model/surface_object.h"
#include "model/tline_object.h"

CObjectFactory* g_typeRegistry = nullptr;

CObjectFactory::CObjectFactory(int32_t code) : next(g_typeRegistry), typeCode(code) { g_typeRegistry = this; }

CSceneObject* CObjectFactory::Create() const { return nullptr; }

CSceneObject* CCurveFactory::Create() const { return new CCurveObject(); }
CSceneObject* CSurfaceFactory::Create() const { return new CSurfaceObject(); }
CSceneObject* CFacetFactory::Create() const { return new CFacetObject(); }
CSceneObject* CTLineFactory::Create() const { return new CTLineObject(); }

namespace {

// The record of a class whose maker is handed in at start-up (SetObjectFactoryMaker).
class CMakerFactory : public CObjectFactory {
 public:
  explicit CMakerFactory(int32_t code) : CObjectFactory(code) {}
  CSceneObject* Create() const override { return maker ? maker() : nullptr; }
  ObjectMaker maker = nullptr;
};

CMakerFactory* g_groupFactory = nullptr;
CMakerFactory* g_jewelFactory = nullptr;
CMakerFactory* g_blockFactory = nullptr;

}  // namespace

void RegisterObjectFactories() {
  if (g_typeRegistry) return;
  // Constructed once and never destroyed: the records live for the whole run.
  g_groupFactory = new CMakerFactory(32);
  new CCurveFactory();
  g_jewelFactory = new CMakerFactory(99);
  new CFacetFactory();
  g_blockFactory = new CMakerFactory(5);
  new CSurfaceFactory();
  new CTLineFactory();
}

void SetObjectFactoryMaker(int32_t code, ObjectMaker maker) {
  RegisterObjectFactories();
  if (code == 32) g_groupFactory->maker = maker;
  if (code == 99) g_jewelFactory->maker = maker;
  if (code == 5) g_blockFactory->maker = maker;
}

const CObjectFactory* FindObjectFactory(int32_t code) {
  for (const CObjectFactory* factory = g_typeRegistry; factory; factory = factory->next) {
    if (factory->typeCode == code) return factory;
  }
  return nullptr;
}

void CreateObjectFromStream(CSceneObject** out) {
  int32_t code = ReadI32();
  const CObjectFactory* factory = FindObjectFactory(code);
  *out = factory ? factory->Create() : nullptr;
  if (*out) (*out)->Load();
}
