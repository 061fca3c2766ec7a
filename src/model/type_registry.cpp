/*
 * Turns a type code read from a stream into an object that then loads itself. Each factory links
 * itself into one global list as it is constructed, and lookup walks that list from the newest
 * entry to the oldest. RegisterObjectFactories must run before the first record is read, or every
 * code is unknown.
 */
#include "model/type_registry.h"

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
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

CSceneObject* CGroupFactory::Create() const { return new CGroupObject(); }
CSceneObject* CJewelFactory::Create() const { return new CJewelObject(); }
CSceneObject* CBlockFactory::Create() const { return new CBlockObject(); }

void RegisterObjectFactories() {
  // A list that already holds any factory counts as registered, so nothing is added twice.
  if (g_typeRegistry) return;
  // Constructed once and never destroyed: the records live for the whole run.
  new CGroupFactory();
  new CCurveFactory();
  new CJewelFactory();
  new CFacetFactory();
  new CBlockFactory();
  new CSurfaceFactory();
  new CTLineFactory();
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
  // A failed load still hands the object over: Load returns nothing, and classes such as
  // CSurfaceObject report bad input through their state field.
  if (*out) (*out)->Load();
}
