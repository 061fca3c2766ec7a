// The type registry: maps the type code at the start of each object record to a factory that
// makes an empty object of that class.
#pragma once

#include <cstdint>

class CSceneObject;

class CObjectFactory {
 public:
  // Stores the code and pushes the record at the head of g_typeRegistry.
  explicit CObjectFactory(int32_t code);
  virtual ~CObjectFactory() = default;
  CObjectFactory(const CObjectFactory&) = delete;
  CObjectFactory& operator=(const CObjectFactory&) = delete;

  // A new, empty object of the class; the base makes none.
  virtual CSceneObject* Create() const;

  CObjectFactory* next = nullptr;
  int32_t typeCode = 0;
};

class CCurveFactory : public CObjectFactory {
 public:
  CCurveFactory() : CObjectFactory(2) {}
  CSceneObject* Create() const override;
};

class CSurfaceFactory : public CObjectFactory {
 public:
  CSurfaceFactory() : CObjectFactory(3) {}
  CSceneObject* Create() const override;
};

class CFacetFactory : public CObjectFactory {
 public:
  CFacetFactory() : CObjectFactory(4) {}
  CSceneObject* Create() const override;
};

class CTLineFactory : public CObjectFactory {
 public:
  CTLineFactory() : CObjectFactory(90) {}
  CSceneObject* Create() const override;
};

class CGroupFactory : public CObjectFactory {
 public:
  CGroupFactory() : CObjectFactory(32) {}
  CSceneObject* Create() const override;
};

class CJewelFactory : public CObjectFactory {
 public:
  CJewelFactory() : CObjectFactory(99) {}
  CSceneObject* Create() const override;
};

class CBlockFactory : public CObjectFactory {
 public:
  CBlockFactory() : CObjectFactory(5) {}
  CSceneObject* Create() const override;
};

// Head of the list of factory records; null until RegisterObjectFactories.
extern CObjectFactory* g_typeRegistry;

// Start-up: constructs the seven factory records in the order 32, 2, 99, 4, 5, 3, 90, so a lookup
// meets them as 90, 3, 5, 4, 99, 2, 32. The records live for the whole run; a second call does
// nothing.
void RegisterObjectFactories();

// The factory record of a code, or null.
const CObjectFactory* FindObjectFactory(int32_t code);

// Reads one record: the type code, then, when a factory knows it, the new object's Load.
// *out is null when no factory makes that code (the stream stays right behind the code).
void CreateObjectFromStream(CSceneObject** out);
