//! Rewriting of `Self` into a concrete type and of the receiver `self` into `__self`.

use std::mem;

use proc_macro2::{Group, Spacing, Span, TokenStream, TokenTree};
use quote::{quote, quote_spanned, ToTokens};
use syn::parse::Parse;
use syn::visit_mut::{self, VisitMut};
use syn::{
    ExprPath, ExprStruct, Generics, Ident, Item, Macro, PatStruct, PatTupleStruct, Path,
    PathArguments, QSelf, Token, Type, TypePath, Visibility,
};

/// A copy of `node` whose top-level tokens carry `span`.
fn respan<T: Parse + ToTokens>(node: &T, span: Span) -> T {
    syn::parse2(respan_tokens(node.to_token_stream(), span))
        .unwrap_or_else(|err| panic!("internal error: a respanned type path does not parse: {err}"))
}

/// `tokens` with `span` on every top-level token tree; a group gets it on its delimiters only.
fn respan_tokens(tokens: TokenStream, span: Span) -> TokenStream {
    tokens
        .into_iter()
        .map(|mut token| {
            token.set_span(span);
            token
        })
        .collect()
}

/// The identifier `__self` that takes the place of the receiver `self` at `span`.
///
/// It has the hygiene of a macro's own local, so that a `__self` the user
/// writes neither shadows it nor is shadowed by it.
pub(crate) fn receiver_ident(span: Span) -> Ident {
    Ident::new("__self", Span::mixed_site().located_at(span))
}

/// Turns the identifier `self` into `__self` (at its location); returns whether it did.
fn prepend_underscore_to_self(ident: &mut Ident) -> bool {
    let is_self = ident == "self";
    if is_self {
        *ident = receiver_ident(ident.span());
    }
    is_self
}

/// Whether the identifier `name` occurs anywhere in `tokens`, groups included.
fn contains_ident(tokens: TokenStream, name: &str) -> bool {
    tokens.into_iter().any(|token| match token {
        TokenTree::Ident(ident) => ident == name,
        TokenTree::Group(group) => contains_ident(group.stream(), name),
        TokenTree::Literal(_) | TokenTree::Punct(_) => false,
    })
}

/// Whether the identifier `fn` occurs anywhere in `tokens`, groups included.
fn contains_fn(tokens: TokenStream) -> bool {
    contains_ident(tokens, "fn")
}

/// A visitor that replaces `Self` by the self type and `self` by `__self`, leaving nested items alone.
pub(crate) struct ReplaceReceiver<'a>(pub(crate) &'a TypePath);

impl ReplaceReceiver<'_> {
    /// The tokens of `ty` with `Self` replaced; `ty` is printed once, and only a type that
    /// names `Self` somewhere, macro tokens included, is rewritten.
    pub(crate) fn replaced_type(&mut self, ty: &Type) -> TokenStream {
        let tokens = ty.to_token_stream();
        if !contains_ident(tokens.clone(), "Self") {
            return tokens;
        }
        let mut ty = ty.clone();
        self.visit_type_mut(&mut ty);
        ty.into_token_stream()
    }

    /// A copy of `generics` with `Self` replaced, where clause included.
    pub(crate) fn replaced_generics(&mut self, generics: &Generics) -> Generics {
        let mut generics = generics.clone();
        let where_clause = &generics.where_clause;
        if contains_ident(quote!(#generics #where_clause), "Self") {
            self.visit_generics_mut(&mut generics);
        }
        generics
    }

    /// A fresh copy of the self type, at `span`.
    fn self_ty(&self, span: Span) -> TypePath {
        respan(self.0, span)
    }

    /// The first segment of `path` when it is a plain `Self` that a rewrite may replace.
    fn leading_self(path: &Path) -> Option<Span> {
        let first = path.segments.first()?;
        let replaceable =
            path.leading_colon.is_none() && first.ident == "Self" && first.arguments.is_none();
        replaceable.then(|| first.ident.span())
    }

    /// Rewrites `Self::X::Y` into `<$self_ty>::X::Y`, and a lone `Self` as an expression path.
    fn self_to_qself(&self, qself: &mut Option<QSelf>, path: &mut Path) {
        let Some(span) = Self::leading_self(path) else {
            return;
        };
        if path.segments.len() == 1 {
            self.self_to_expr_path(path);
            return;
        }
        *qself = Some(QSelf {
            lt_token: Token![<](span),
            ty: Box::new(Type::Path(self.self_ty(span))),
            position: 0,
            as_token: None,
            gt_token: Token![>](span),
        });
        let mut pairs = mem::take(&mut path.segments).into_pairs();
        path.leading_colon = pairs.next().and_then(|first| first.punct().copied());
        path.segments = pairs.collect();
    }

    /// Rewrites `Self`, `Self::V` and the like into the self type's path in turbofish form.
    fn self_to_expr_path(&self, path: &mut Path) {
        let Some(span) = Self::leading_self(path) else {
            return;
        };
        let old = mem::replace(path, self.self_ty(span).path);
        for segment in &mut path.segments {
            if let PathArguments::AngleBracketed(arguments) = &mut segment.arguments {
                if arguments.colon2_token.is_none() && !arguments.args.is_empty() {
                    arguments.colon2_token = Some(<Token![::]>::default());
                }
            }
        }
        if old.segments.len() > 1 {
            path.segments.push_punct(<Token![::]>::default());
            path.segments.extend(old.segments.into_pairs().skip(1));
        }
    }

    /// Rewrites the tokens of a macro invocation; returns whether anything changed.
    ///
    /// `self` that starts a path (`self::f`) names the module, not the receiver, and stays.
    fn visit_token_stream(&self, tokens: &mut TokenStream) -> bool {
        let input: Vec<TokenTree> = tokens.clone().into_iter().collect();
        let mut out = Vec::with_capacity(input.len());
        let mut modified = false;
        for (index, token) in input.iter().enumerate() {
            let path_follows = starts_path(&input[index + 1..]);
            match token {
                TokenTree::Ident(ident) if ident == "Self" => {
                    modified = true;
                    let span = ident.span();
                    let self_ty = self.self_ty(span);
                    if path_follows {
                        out.extend(quote_spanned!(span=> <#self_ty>));
                    } else {
                        out.extend(self_ty.into_token_stream());
                    }
                }
                TokenTree::Ident(ident) if !path_follows => {
                    let mut ident = ident.clone();
                    modified |= prepend_underscore_to_self(&mut ident);
                    out.push(TokenTree::Ident(ident));
                }
                TokenTree::Group(group) => {
                    let mut content = group.stream();
                    modified |= self.visit_token_stream(&mut content);
                    let mut new = Group::new(group.delimiter(), content);
                    new.set_span(group.span());
                    out.push(TokenTree::Group(new));
                }
                other => out.push(other.clone()),
            }
        }
        if modified {
            *tokens = out.into_iter().collect();
        }
        modified
    }
}

/// Whether `tokens` begin with a path separator: a joint `:` followed by another `:`.
fn starts_path(tokens: &[TokenTree]) -> bool {
    matches!(
        tokens,
        [TokenTree::Punct(first), TokenTree::Punct(second), ..]
            if first.as_char() == ':' && first.spacing() == Spacing::Joint && second.as_char() == ':'
    )
}

impl VisitMut for ReplaceReceiver<'_> {
    fn visit_type_mut(&mut self, ty: &mut Type) {
        let Type::Path(node) = ty else {
            visit_mut::visit_type_mut(self, ty);
            return;
        };
        if node.qself.is_none() && node.path.is_ident("Self") {
            *ty = Type::Path(self.self_ty(node.path.segments[0].ident.span()));
        } else {
            self.visit_type_path_mut(node);
        }
    }

    fn visit_type_path_mut(&mut self, ty: &mut TypePath) {
        if ty.qself.is_none() {
            self.self_to_qself(&mut ty.qself, &mut ty.path);
        }
        visit_mut::visit_type_path_mut(self, ty);
    }

    fn visit_expr_path_mut(&mut self, expr: &mut ExprPath) {
        if expr.qself.is_none() {
            self.self_to_qself(&mut expr.qself, &mut expr.path);
        }
        visit_mut::visit_expr_path_mut(self, expr);
    }

    fn visit_expr_struct_mut(&mut self, expr: &mut ExprStruct) {
        self.self_to_expr_path(&mut expr.path);
        visit_mut::visit_expr_struct_mut(self, expr);
    }

    fn visit_pat_struct_mut(&mut self, pat: &mut PatStruct) {
        self.self_to_expr_path(&mut pat.path);
        visit_mut::visit_pat_struct_mut(self, pat);
    }

    fn visit_pat_tuple_struct_mut(&mut self, pat: &mut PatTupleStruct) {
        self.self_to_expr_path(&mut pat.path);
        visit_mut::visit_pat_tuple_struct_mut(self, pat);
    }

    fn visit_path_mut(&mut self, path: &mut Path) {
        if path.segments.len() == 1 {
            prepend_underscore_to_self(&mut path.segments[0].ident);
        }
        for segment in &mut path.segments {
            self.visit_path_arguments_mut(&mut segment.arguments);
        }
    }

    fn visit_item_mut(&mut self, item: &mut Item) {
        if let Item::Macro(item) = item {
            if item.mac.path.is_ident("macro_rules") {
                self.visit_macro_mut(&mut item.mac);
            }
        }
    }

    fn visit_macro_mut(&mut self, mac: &mut Macro) {
        if !contains_fn(mac.tokens.clone()) {
            self.visit_token_stream(&mut mac.tokens);
        }
    }

    fn visit_visibility_mut(&mut self, _: &mut Visibility) {}
}

#[cfg(test)]
mod tests {
    use proc_macro2::{Delimiter, TokenStream, TokenTree};
    use quote::ToTokens;
    use syn::visit_mut::VisitMut;
    use syn::{Block, ItemEnum, ItemStruct, Macro, Path, Signature, TypePath};

    use super::ReplaceReceiver;

    /// `tokens` with one space between token trees, so that joint or alone spacing never decides a comparison.
    fn normalize(tokens: TokenStream) -> String {
        let trees: Vec<String> = tokens
            .into_iter()
            .map(|token| match token {
                TokenTree::Group(group) => {
                    let inner = normalize(group.stream());
                    match group.delimiter() {
                        Delimiter::Parenthesis => format!("( {inner} )"),
                        Delimiter::Brace => format!("{{ {inner} }}"),
                        Delimiter::Bracket => format!("[ {inner} ]"),
                        Delimiter::None => inner,
                    }
                }
                other => other.to_string(),
            })
            .collect();
        trees.join(" ")
    }

    fn lex(source: &str) -> TokenStream {
        source
            .parse()
            .unwrap_or_else(|err| panic!("`{source}` does not lex: {err}"))
    }

    fn parse<T: syn::parse::Parse>(source: &str) -> T {
        syn::parse_str(source).unwrap_or_else(|err| panic!("`{source}` does not parse: {err}"))
    }

    /// Asserts, for each `(self_ty, input, expected)`, that rewriting `input` as a node of kind `T` gives `expected`.
    fn check<T: syn::parse::Parse + ToTokens>(
        cases: &[(&str, &str, &str)],
        visit: fn(&mut ReplaceReceiver<'_>, &mut T),
    ) {
        for &(self_ty, input, expected) in cases {
            let self_ty: TypePath = parse(self_ty);
            let mut node: T = parse(input);
            visit(&mut ReplaceReceiver(&self_ty), &mut node);
            assert_eq!(
                normalize(node.into_token_stream()),
                normalize(lex(expected)),
                "rewriting `{input}`",
            );
        }
    }

    /// Asserts the rewrite of each block body `(input, expected)` with the self type `Foo<T>`.
    fn check_blocks(cases: &[(&str, &str)]) {
        let cases: Vec<(String, String)> = cases
            .iter()
            .map(|(input, expected)| (format!("{{ {input} }}"), format!("{{ {expected} }}")))
            .collect();
        let cases: Vec<(&str, &str, &str)> = cases
            .iter()
            .map(|(input, expected)| ("Foo<T>", input.as_str(), expected.as_str()))
            .collect();
        check::<Block>(&cases, |visitor, node| visitor.visit_block_mut(node));
    }

    #[test]
    fn self_in_paths_takes_the_form_its_position_needs() {
        check_blocks(&[
            ("Self { a: 1 };", "Foo::<T> { a: 1 };"),
            ("let Self(a) = v;", "let Foo::<T>(a) = v;"),
            ("let Self::V { .. } = v;", "let Foo::<T>::V { .. } = v;"),
            ("let Self::V(x) = v;", "let Foo::<T>::V(x) = v;"),
            ("let x = Self;", "let x = Foo::<T>;"),
            ("Self(a);", "Foo::<T>(a);"),
            (
                "let x: Self = Self::new();",
                "let x: Foo<T> = <Foo<T>>::new();",
            ),
            ("Self::V(x);", "<Foo<T>>::V(x);"),
            ("Self::X::Y;", "<Foo<T>>::X::Y;"),
            ("match v { Self::A => {} }", "match v { <Foo<T>>::A => {} }"),
            ("Self::f::<Self>();", "<Foo<T>>::f::<Foo<T>>();"),
            ("[0; Self::LEN];", "[0; <Foo<T>>::LEN];"),
            ("<Self as Tr>::f();", "<Foo<T> as Tr>::f();"),
            ("let _: <Self as Tr>::X;", "let _: <Foo<T> as Tr>::X;"),
            ("let _: Self::Item;", "let _: <Foo<T>>::Item;"),
            ("let _: Vec<Self>;", "let _: Vec<Foo<T>>;"),
            (
                "let _: &mut [Self; Self::N];",
                "let _: &mut [Foo<T>; <Foo<T>>::N];",
            ),
            (
                "let _: Box<dyn Fn(Self) -> Self>;",
                "let _: Box<dyn Fn(Foo<T>) -> Foo<T>>;",
            ),
            ("let _: Vec<Self::Item>;", "let _: Vec<<Foo<T>>::Item>;"),
            // A leading `::` or generic arguments on `Self` mean some other path.
            ("::Self::X;", "::Self::X;"),
            ("Self::<U>::X;", "Self::<U>::X;"),
            ("let _: ::Self::X;", "let _: ::Self::X;"),
            ("let _: Self<U>::X;", "let _: Self<U>::X;"),
        ]);
    }

    #[test]
    fn expression_paths_take_the_self_type_in_turbofish_form() {
        check::<Path>(
            &[
                ("Foo<T>", "Self", "Foo::<T>"),
                ("Foo<T>", "Self::V::W", "Foo::<T>::V::W"),
                ("Foo", "Self::V", "Foo::V"),
                (
                    "crate::m::Foo<'a, T, N>",
                    "Self::V",
                    "crate::m::Foo::<'a, T, N>::V",
                ),
                ("::m::Foo<T>", "Self", "::m::Foo::<T>"),
                ("Foo<T>", "::Self", "::Self"),
                ("Foo<T>", "Self::<U>::V", "Self::<U>::V"),
                ("Foo<T>", "Other::V", "Other::V"),
            ],
            |visitor, path| visitor.self_to_expr_path(path),
        );
        check::<Block>(
            &[(
                "Foo",
                "{ Self { a }; Self::new(); }",
                "{ Foo { a }; <Foo>::new(); }",
            )],
            |visitor, node| visitor.visit_block_mut(node),
        );
    }

    #[test]
    fn receiver_becomes_double_underscore_self() {
        check_blocks(&[
            ("self.x;", "__self.x;"),
            ("self.f();", "__self.f();"),
            ("let s = self;", "let s = __self;"),
            ("let c = || self.x;", "let c = || __self.x;"),
            ("Self::method(&self);", "<Foo<T>>::method(&__self);"),
            (
                "let Self { a, .. } = &*self;",
                "let Foo::<T> { a, .. } = &*__self;",
            ),
            ("self::other();", "self::other();"),
            ("let _: self::Bar;", "let _: self::Bar;"),
        ]);
    }

    #[test]
    fn nested_items_keep_their_self() {
        let untouched = [
            "fn inner(&self) -> Self { self.x }",
            "impl Tr for Bar { fn f(self) -> Self { Self::new(self) } }",
            "struct Inner(Box<Self>);",
            "mod m { const C: Self = Self; }",
            "my_macro! name { self Self }",
        ];
        let cases: Vec<(&str, &str)> = untouched.iter().map(|item| (*item, *item)).collect();
        check_blocks(&cases);
        check_blocks(&[(
            "fn inner(&self) { self.x } self.x;",
            "fn inner(&self) { self.x } __self.x;",
        )]);
    }

    #[test]
    fn macro_tokens_are_rewritten_unless_they_contain_fn() {
        check_blocks(&[
            ("println!(\"{}\", self.x);", "println!(\"{}\", __self.x);"),
            ("m!(Self::new());", "m!(<Foo<T>>::new());"),
            ("m!(Self);", "m!(Foo<T>);"),
            ("m!(Self: Sized);", "m!(Foo<T>: Sized);"),
            ("m!(Self : : X);", "m!(Foo<T> : : X);"),
            ("m!([Self::X, (self)]);", "m!([<Foo<T>>::X, (__self)]);"),
            ("m!(self::f(), self);", "m!(self::f(), __self);"),
            ("m!(\"fn\", self);", "m!(\"fn\", __self);"),
            ("let _: m!(Self);", "let _: m!(Foo<T>);"),
            ("let m!(Self) = v;", "let m!(Foo<T>) = v;"),
            ("m!(fn f() {} self Self);", "m!(fn f() {} self Self);"),
            ("m!({ [fn] } self);", "m!({ [fn] } self);"),
            (
                "macro_rules! m { () => { self.x } }",
                "macro_rules! m { () => { __self.x } }",
            ),
            (
                "macro_rules! m { () => { fn f() {} self.x } }",
                "macro_rules! m { () => { fn f() {} self.x } }",
            ),
        ]);
    }

    #[test]
    fn macro_tokens_without_receiver_are_kept_exactly() {
        let self_ty: TypePath = parse("Foo<T>");
        for source in [
            "m!(a::b + <c>::d [e; 2] {f} 'x' \"s\")",
            "m![{ fn f() {} } self Self]",
        ] {
            let mut mac: Macro = parse(source);
            let before = mac.tokens.to_string();
            ReplaceReceiver(&self_ty).visit_macro_mut(&mut mac);
            assert_eq!(mac.tokens.to_string(), before, "rewriting `{source}`");
        }
        for (source, changed) in [
            ("a::b [{c}]", false),
            ("a [{self}]", true),
            ("[Self]", true),
        ] {
            assert_eq!(
                ReplaceReceiver(&self_ty).visit_token_stream(&mut lex(source)),
                changed,
                "rewriting `{source}`",
            );
        }
    }

    #[test]
    fn items_handed_to_the_visitor_are_rewritten() {
        check::<ItemStruct>(
            &[(
                "Foo<T>",
                "pub(self) struct Foo<T: PartialEq<Self>> where Self: Sized {
                    next: Option<Box<Self>>,
                    pub(self) len: [u8; Self::LEN],
                    mac: m!(Self),
                    assoc: <Self as Tr>::X,
                }",
                "pub(self) struct Foo<T: PartialEq<Foo<T>>> where Foo<T>: Sized {
                    next: Option<Box<Foo<T>>>,
                    pub(self) len: [u8; <Foo<T>>::LEN],
                    mac: m!(Foo<T>),
                    assoc: <Foo<T> as Tr>::X,
                }",
            )],
            |visitor, node| visitor.visit_item_struct_mut(node),
        );
        check::<ItemEnum>(
            &[(
                "Foo",
                "enum Foo { A(Box<Self>), B { x: [u8; Self::N] }, C = Self::D as isize }",
                "enum Foo { A(Box<Foo>), B { x: [u8; <Foo>::N] }, C = <Foo>::D as isize }",
            )],
            |visitor, node| visitor.visit_item_enum_mut(node),
        );
        check::<Signature>(
            &[(
                "Foo<T>",
                "fn __drop_inner<T: Tr<Self>>(mut __self: Pin<&mut Self>) -> Self where Self: Sized",
                "fn __drop_inner<T: Tr<Foo<T>>>(mut __self: Pin<&mut Foo<T>>) -> Foo<T> where Foo<T>: Sized",
            )],
            |visitor, node| visitor.visit_signature_mut(node),
        );
    }
}
