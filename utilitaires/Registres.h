#pragma once

// The four kinds of prototype registry shared by every class family.
//
//  - RegistreParNom:      name -> prototype, ordered by name (byte-wise);
//                         a second insertion of a name keeps the first entry.
//  - TableauPrototypes:   prototypes in registration order in an array that
//                         starts with a given room and grows by 10.
//  - SequencePrototypes:  prototypes in registration order (plain growable).
//  - RegistreFabriques:   name -> factory function, ordered by name.
//  - RegistreParCode:     integer code -> prototype.
//
// Registries are reached through function-local statics of each family
// (created on first use), so the order of static initialisation across files
// never matters. Prototypes are never owned by a registry.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class T>
class RegistreParNom {
public:
  // Inserts the prototype under `nom`; returns false (and keeps the first
  // entry) when the name is already present.
  bool insere(const std::string& nom, T* prototype) {
    return table_.emplace(nom, prototype).second;
  }
  T* trouve(const std::string& nom) const {
    auto it = table_.find(nom);
    return it == table_.end() ? nullptr : it->second;
  }
  std::size_t taille() const { return table_.size(); }
  auto begin() const { return table_.begin(); }
  auto end() const { return table_.end(); }

private:
  std::map<std::string, T*> table_;
};

template <class T>
class TableauPrototypes {
public:
  static constexpr int croissance = 10;

  explicit TableauPrototypes(int placeInitiale) : place_(placeInitiale) {
    elements_.reset(new T*[place_]);
  }
  TableauPrototypes(const TableauPrototypes&) = delete;
  TableauPrototypes& operator=(const TableauPrototypes&) = delete;

  // Appends a prototype; when the array is full a new one with 10 more slots
  // is allocated and the entries are copied over in order.
  void ajoute(T* prototype) {
    if (nombre_ == place_) {
      std::unique_ptr<T*[]> plus(new T*[place_ + croissance]);
      std::copy(elements_.get(), elements_.get() + nombre_, plus.get());
      elements_ = std::move(plus);
      place_ += croissance;
    }
    elements_[nombre_++] = prototype;
  }
  int nombre() const { return nombre_; }
  int place() const { return place_; }
  T* operator[](int i) const { return elements_[i]; }
  T* const* begin() const { return elements_.get(); }
  T* const* end() const { return elements_.get() + nombre_; }

private:
  std::unique_ptr<T*[]> elements_;
  int nombre_ = 0;
  int place_;
};

template <class T>
class SequencePrototypes {
public:
  // Returns the position of the new entry, from 0.
  int ajoute(T* prototype) {
    elements_.push_back(prototype);
    return static_cast<int>(elements_.size()) - 1;
  }
  int nombre() const { return static_cast<int>(elements_.size()); }
  T* operator[](int i) const { return elements_[i]; }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

private:
  std::vector<T*> elements_;
};

template <class Fabrique>
class RegistreFabriques {
public:
  // Returns the number of entries after the insertion.
  int enregistre(const std::string& nom, Fabrique fabrique) {
    table_.emplace(nom, fabrique);
    return static_cast<int>(table_.size());
  }
  Fabrique trouve(const std::string& nom) const {
    auto it = table_.find(nom);
    return it == table_.end() ? Fabrique{} : it->second;
  }
  std::size_t taille() const { return table_.size(); }
  auto begin() const { return table_.begin(); }
  auto end() const { return table_.end(); }

private:
  std::map<std::string, Fabrique> table_;
};

template <class T>
class RegistreParCode {
public:
  bool insere(int code, T* prototype) { return table_.emplace(code, prototype).second; }
  T* trouve(int code) const {
    auto it = table_.find(code);
    return it == table_.end() ? nullptr : it->second;
  }
  std::size_t taille() const { return table_.size(); }
  auto begin() const { return table_.begin(); }
  auto end() const { return table_.end(); }

private:
  std::map<int, T*> table_;
};
